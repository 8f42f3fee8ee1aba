// The HTML view wrapper against a real WebKit view, with chapter files that
// the tests write into their own temporary folder.
#include "harness.h"

#include "epub/chapterprep.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "platform/textconv.h"
#include "search/booksearch.h"
#include "shell/program_ui.h"  // completes the harness's program type
#include "viewer/htmlview_ui.h"
#include "viewer/pagination.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <gtk/gtk.h>
#include <wx/uiaction.h>
#include <webkit2/webkit2.h>

namespace fs = std::filesystem;
using viewer::HtmlView;

namespace {

constexpr auto kSettle = std::chrono::milliseconds(400);

std::string chapter(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
           "<style>body{margin:0} p{margin:0;height:20px}</style></head><body>" +
           body + "</body></html>";
}

const std::string kLong = chapter(
    "<p id=\"top\">Inizio</p><div id=\"gap\" style=\"height:3000px\">spazio</div>"
    "<p id=\"fine\">Fine del capitolo</p><div style=\"height:600px\"></div>");

class HtmlViewTest : public gui::GuiTest {
protected:
    void SetUp() override {
        gui::GuiTest::SetUp();
        folder_ = fileio::fromPath(home()) + "/Libro #1 100% citt\xC3\xA0.epub/OEBPS/";
        fs::create_directories(fileio::toPath(folder_ + "Testo"));
        frame_ = new wxFrame(nullptr, wxID_ANY, "prova", wxDefaultPosition, wxSize(500, 400));
        view_ = new HtmlView(frame_);
        view_->setDocumentCompleteHandler([this](HtmlView&) { ++completions_; });
        frame_->Show();
        // Without a window manager a window is active only when raised.
        frame_->Raise();
        gui::processPending();
    }
    void TearDown() override {
        frame_->Destroy();
        gui::waitFor([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
        gui::GuiTest::TearDown();
    }

    std::string put(const std::string& relative, const std::string& bytes) {
        fileio::writeWholeFileAtomic(fileio::toPath(folder_ + relative), bytes);
        return folder_ + relative;
    }
    // Navigates and waits for the one completion; then waits a little longer
    // for a second one that must not come.
    void navigateAndSettle(const std::string& path) {
        const int before = completions_;
        view_->Navigate(path);
        ASSERT_TRUE(gui::waitFor([&] { return completions_ > before; })) << path;
        gui::waitFor([&] { return completions_ > before + 1; }, kSettle);
        EXPECT_EQ(completions_, before + 1) << path;
        EXPECT_FALSE(view_->Busy());
    }
    // What the document says, as a script reads it.
    std::string script(const std::string& expression) { return view_->runScript(expression).value_or("?"); }
    // Where an element of the document stands, in pixels from its top.
    int top(const std::string& id) {
        return std::stoi(script("String(document.getElementById('" + id + "').offsetTop)"));
    }

    std::string folder_;
    wxFrame* frame_ = nullptr;
    HtmlView* view_ = nullptr;
    int completions_ = 0;
};

TEST_F(HtmlViewTest, EveryNavigateCompletesOnceAlsoToTheDocumentShown) {
    const std::string path = put("Testo/cap 1.xhtml", kLong);
    for (int i = 0; i < 3; ++i) {
        navigateAndSettle(path);
        // A document loaded anew, from its top; the landing is the caller's.
        EXPECT_EQ(view_->verticalScrollPosition(), 0) << i;
        ASSERT_TRUE(view_->landOnId("fine")) << i;
        EXPECT_GT(view_->verticalScrollPosition(), 2000) << i;
    }
}

TEST_F(HtmlViewTest, OpensFilesInFoldersWithSpacesHashPercentAndAccents) {
    put("Testo/cap 1 \xC3\xA8.xhtml", kLong);
    navigateAndSettle(chapterprep::chapterFilePath(folder_, "Testo/cap%201%20%C3%A8.xhtml#fine"));
    EXPECT_EQ(script("document.getElementById('fine').textContent"), "Fine del capitolo");
}

TEST_F(HtmlViewTest, MissingFileAndQuickSuccessionEachCompleteOnce) {
    const std::string a = put("a.xhtml", chapter("<p id=\"a\">A</p>"));
    const std::string b = put("b.xhtml", chapter("<p id=\"b\">B</p>"));
    navigateAndSettle(folder_ + "manca.xhtml");
    navigateAndSettle(a);

    const int before = completions_;
    view_->Navigate(b);
    view_->Navigate(a);
    view_->Navigate(b);
    ASSERT_TRUE(gui::waitFor([&] { return completions_ > before; }));
    gui::waitFor([&] { return completions_ > before + 1; }, kSettle);
    EXPECT_EQ(completions_, before + 1);
    EXPECT_TRUE(view_->getElementById("b"));
    EXPECT_FALSE(view_->getElementById("a"));
}

TEST_F(HtmlViewTest, ReloadDropsChangesReadsTheFileAndReportsNothing) {
    const std::string path = put("c.xhtml", chapter("<p id=\"p\">Prima</p>"));
    navigateAndSettle(path);
    ASSERT_TRUE(view_->landOnId("p"));
    const HtmlView::Element marker = view_->getElementById("hitlink");
    ASSERT_TRUE(marker);

    const int before = completions_;
    view_->reloadDocument();
    EXPECT_FALSE(view_->Busy());
    EXPECT_FALSE(view_->getElementById("hitlink"));
    EXPECT_TRUE(view_->getElementById("p"));
    // Handles of the document before the reload name nothing now.
    EXPECT_FALSE(view_->removeNode(marker));

    put("c.xhtml", chapter("<p id=\"q\">Dopo</p>"));
    view_->reloadDocument();
    EXPECT_EQ(script("document.getElementById('q').textContent"), "Dopo");
    gui::waitFor([&] { return completions_ > before; }, kSettle);
    EXPECT_EQ(completions_, before);
}

TEST_F(HtmlViewTest, OperationsAreSafeWhileLoadingAndOnMissingElements) {
    const std::string path = put("d.xhtml", kLong);
    navigateAndSettle(path);
    const HtmlView::Element old = view_->getElementById("top");
    ASSERT_TRUE(old);

    view_->Navigate(path);
    EXPECT_TRUE(view_->Busy());
    EXPECT_EQ(view_->verticalScrollPosition(), -1);
    EXPECT_FALSE(view_->getElementById("top"));
    EXPECT_FALSE(view_->removeNode(old));
    EXPECT_FALSE(view_->landOnId("top"));
    EXPECT_FALSE(view_->landOnFirstText());
    EXPECT_EQ(view_->readingOffset(), -1);
    EXPECT_EQ(view_->markMatches("Fine"), 0);
    view_->reloadDocument();  // nothing to drop yet; the load goes on
    EXPECT_TRUE(view_->Busy());
    const int before = completions_;
    ASSERT_TRUE(gui::waitFor([&] { return completions_ > before; }));

    EXPECT_FALSE(view_->removeNode(old));  // from the document before
    const HtmlView::Element none = view_->getElementById("manca");
    EXPECT_FALSE(none);
    EXPECT_FALSE(view_->removeNode(none));
    // A landing on nothing leaves no marker.
    EXPECT_FALSE(view_->landOnId("manca"));
    EXPECT_FALSE(view_->getElementById("hitlink"));
}

TEST_F(HtmlViewTest, ADocumentExtendedToItsPagesScrollsToEachAndPastItsEndLandsOnItsLastText) {
    navigateAndSettle(put("x.xhtml", kLong));
    view_->extendTo(6000);
    EXPECT_EQ(script("String(document.body.scrollHeight)"), "6000");
    view_->extendTo(5000);  // replaces the blank end, never adds to it
    EXPECT_EQ(script("String(document.body.scrollHeight)"), "5000");
    const int viewHeight = std::stoi(view_->runScript("String(innerHeight)").value_or("0"));
    const HtmlView::Landing landing = view_->landAtOffset(5000 - viewHeight);
    EXPECT_TRUE(landing);
    EXPECT_EQ(landing.text, "Fine del capitolo");
    EXPECT_EQ(view_->verticalScrollPosition(), 5000 - viewHeight);
}

TEST_F(HtmlViewTest, ACommandQueuedDuringAScriptRunsAfterItAndEachGetsItsOwnAnswer) {
    navigateAndSettle(put("s.xhtml", kLong));
    std::optional<std::string> queued;
    frame_->CallAfter([&] { queued = view_->runScript("'dopo'"); });
    EXPECT_EQ(view_->runScript("'prima'"), "prima");
    EXPECT_FALSE(queued.has_value());
    ASSERT_TRUE(gui::waitFor([&] { return queued.has_value(); }));
    EXPECT_EQ(queued, "dopo");
    EXPECT_FALSE(view_->runScript("throw new Error('guasto')").has_value());
    EXPECT_EQ(view_->runScript("document.getElementById('fine').textContent"), "Fine del capitolo");
}

TEST_F(HtmlViewTest, APostedOperationIsDoneBeforeTheNextScriptAndWithoutAnEngineNothingHappens) {
    view_->post("extendTo", "[6000]");  // no engine yet
    navigateAndSettle(put("o.xhtml", kLong));
    view_->post("extendTo", "[6000]");
    EXPECT_EQ(script("String(document.body.scrollHeight)"), "6000");
}

TEST_F(HtmlViewTest, ElementOperations) {
    navigateAndSettle(put("e.xhtml", kLong));
    const HtmlView::Element gap = view_->getElementById("gap");
    ASSERT_TRUE(gap);
    // One handle for each element, however often it is asked for.
    EXPECT_EQ(gap.index, view_->getElementById("gap").index);
    EXPECT_NE(gap.index, view_->getElementById("fine").index);
    EXPECT_EQ(top("fine"), 3020);
    ASSERT_TRUE(view_->removeNode(gap));
    EXPECT_FALSE(view_->removeNode(gap));
    EXPECT_EQ(script("document.body.children.length + ' ' + document.getElementById('gap')"), "3 null");
    EXPECT_EQ(top("fine"), 20);
}

// What the page says of the landing: the marker, where it stands, what it is
// labelled, where the caret is, and whether the page has the focus.
struct LandingState {
    std::string markers, before, label, caretText, focusedId, pageFocus, markerStyle;
};

LandingState landingState(HtmlView& view) {
    const std::optional<std::string> answer = view.runScript(
        "(function () { var m = document.getElementById('hitlink'); var s = getSelection();"
        " var c = s.rangeCount ? s.getRangeAt(0) : null;"
        " return JSON.stringify([String(document.querySelectorAll('#hitlink').length),"
        " m && m.nextElementSibling ? m.nextElementSibling.id : '', m ? m.getAttribute('aria-label') : '',"
        " c && c.collapsed && c.startContainer.nodeType === 3 ? c.startContainer.data.substr(c.startOffset, 12) : '',"
        " document.activeElement ? document.activeElement.id : '', String(document.hasFocus()),"
        " m ? getComputedStyle(m).position : '']); })()");
    if (!answer) return {};
    const auto parts = json::parse(*answer);
    if (!parts || parts->items.size() != 7) return {};
    return {parts->items[0].string, parts->items[1].string, parts->items[2].string, parts->items[3].string,
            parts->items[4].string, parts->items[5].string, parts->items[6].string};
}

TEST_F(HtmlViewTest, LandingLabelsTheMarkerWithTheLineWhereReadingGoesOnAndPutsTheCaretThere) {
    navigateAndSettle(put("l.xhtml", chapter(
        "<div id=\"vuoto\"></div><h1 id=\"titolo\">Il titolo</h1>"
        "<p id=\"numero\"><a id=\"n3\"></a>3 Le prime parole</p>"
        "<div style=\"height:3000px\"></div><p id=\"fine\">Fine del capitolo</p>"
        "<div style=\"height:600px\"></div>")));
    view_->SetFocus();
    const int fineTop = top("fine");
    struct Case {
        const char* name;
        std::function<HtmlView::Landing()> land;
        const char* before;  // the element the marker stands before
        const char* text;    // its label: the line from the landing on
    };
    const Case cases[] = {
        {"id", [&] { return view_->landOnId("titolo"); }, "titolo", "Il titolo"},
        {"empty anchor", [&] { return view_->landOnId("n3"); }, "n3", "3 Le prime parole"},
        {"first text", [&] { return view_->landOnFirstText(); }, "titolo", "Il titolo"},
        {"offset", [&] { return view_->landAtOffset(fineTop - 5); }, "fine", "Fine del capitolo"},
    };
    for (const Case& c : cases) {
        const HtmlView::Landing landing = c.land();
        EXPECT_TRUE(landing) << c.name;
        EXPECT_EQ(landing.text, c.text) << c.name;
        const LandingState state = landingState(*view_);
        EXPECT_EQ(state.markers, "1") << c.name;  // the earlier marker is gone
        EXPECT_EQ(state.before, c.before) << c.name;
        EXPECT_EQ(state.label, c.text) << c.name;
        EXPECT_EQ(std::string(c.text).substr(0, 12), state.caretText) << c.name;
        EXPECT_EQ(state.focusedId, "hitlink") << c.name;
        EXPECT_EQ(state.pageFocus, "true") << c.name;
        // Out of the flow: the page keeps its layout.
        EXPECT_EQ(state.markerStyle, "absolute") << c.name;
        EXPECT_EQ(top("fine"), fineTop) << c.name;
    }
    // After an offset landing the page stands at exactly that offset, and the
    // reader's place is the element landed on.
    EXPECT_EQ(view_->verticalScrollPosition(), fineTop - 5);
    EXPECT_EQ(view_->readingOffset(), fineTop);

    // Back at the caret, moved on meanwhile: its line, the page left as it is.
    ASSERT_TRUE(view_->runScript("scrollTo(0, 0); 'ok'"));
    ASSERT_TRUE(view_->runScript("getSelection().collapse(document.getElementById('numero').lastChild, 2); 'ok'"));
    const HtmlView::Landing back = view_->landAtCaret();
    EXPECT_TRUE(back);
    EXPECT_EQ(back.text, "3 Le prime parole");
    EXPECT_EQ(view_->verticalScrollPosition(), 0);
    EXPECT_EQ(landingState(*view_).before, "numero");
    EXPECT_EQ(view_->readingOffset(), top("numero"));
}

// A page that is only a picture (a cover, a plate) is landed on by its
// picture, spoken as its text alternative; one without an alternative, and
// a page with nothing at all, are spoken with the reader's own words.
TEST_F(HtmlViewTest, APageWithoutTextIsLandedOnByItsPictureOrSaidToBeEmpty) {
    const struct {
        const char* body;
        const char* spoken;
    } cases[] = {
        {"<div><img alt=\"Copertina: Viaggio in Italia, di Anna Rossi\" src=\"c.png\"/></div>",
         "Copertina: Viaggio in Italia, di Anna Rossi"},
        {"<div><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><title>Mappa del Po</title>"
         "<image width=\"100\" height=\"100\" href=\"m.png\"/></svg></div>",
         "Mappa del Po"},
        {"<div role=\"img\" aria-label=\"Tavola 3\" style=\"height:50px\"></div>", "Tavola 3"},
        {"<div><img src=\"c.png\"/></div>", "Immagine senza descrizione"},
        {"<div><img alt=\"\" src=\"c.png\"/></div>", "Immagine senza descrizione"},
        {"<div style=\"height:10px\"></div>", "Pagina vuota"},
        {"", "Pagina vuota"},
    };
    int n = 0;
    for (const auto& c : cases) {
        navigateAndSettle(put("p" + std::to_string(++n) + ".xhtml", chapter(c.body)));
        const HtmlView::Landing landing = view_->landOnFirstText();
        EXPECT_TRUE(landing.focused) << c.body;
        EXPECT_EQ(landing.text, c.spoken) << c.body;
        // Every other landing on an element of the page says the same (a
        // body without any falls back on the first text, as above).
        if (*c.body) {
            EXPECT_EQ(view_->landAtOffset(0).text, c.spoken) << c.body;
        }
    }
}

TEST_F(HtmlViewTest, TheFocusGoesToThePageItselfAndTheCaretIsOn) {
    navigateAndSettle(put("f.xhtml", kLong));
    view_->SetFocus();
    // Only the document itself takes the focus, not the frame around it.
    EXPECT_TRUE(gui::waitFor([&] { return view_->runScript("String(document.hasFocus())") == "true"; }));
    EXPECT_TRUE(gui::hasFocus(view_->webView()));
    EXPECT_FALSE(gtk_widget_get_can_focus(view_->GetHandle()));
    EXPECT_FALSE(gtk_widget_get_can_focus(view_->GetConnectWidget()));
    auto* settings = webkit_web_view_get_settings(view_->webKitView());
    EXPECT_TRUE(webkit_settings_get_enable_caret_browsing(settings));
}

TEST_F(HtmlViewTest, MarkMatchesNumbersTheMatchesOfTheMeasuredTextInOneCall) {
    // Each match is followed by its number, so that anchor n can be told
    // to wrap the nth match of the text the chapter is measured in.
    navigateAndSettle(put("g.xhtml", chapter(
        "<p id=\"p\">Casa1, una ca<i>sa</i>2,\n   CASA3 e casa4le.</p><script>var x = 'casa';</script>"
        "<div style=\"height:2000px\"></div><pre>la  casa5</pre><p>citt\xC3\xA0" "6 CITT\xC3\x80" "7</p>")));
    const auto measured = pagination::measuredChapterFrom(
        view_->runScript("window.__ravelund.call('measure', [])").value_or(""));
    ASSERT_TRUE(measured);
    const auto table = view_->caseFolding();
    ASSERT_TRUE(table);
    const booksearch::CaseFolding folding(*table);
    const std::u16string text = measured->content.text;
    EXPECT_EQ(text.find(u"Casa1, una casa2, CASA3 e casa4le.\n"), 0u) << text::utf16ToUtf8(text);

    struct Case {
        const char* find;
        int count;
    };
    for (const Case& c : {Case{"casa", 5}, Case{"CITT\xC3\x80", 2}}) {
        const std::vector<int> starts = booksearch::matchStarts(folding.fold(text), folding.fold(text::utf8ToUtf16(c.find)));
        ASSERT_EQ(static_cast<int>(starts.size()), c.count) << c.find;
        ASSERT_EQ(view_->markMatches(c.find), c.count) << c.find;
        for (int n = 1; n <= c.count; ++n) {
            const std::string number = std::to_string(n + (c.count == 2 ? 5 : 0));
            EXPECT_EQ(text::utf16ToUtf8(text.substr(starts[static_cast<size_t>(n - 1)] + folding.fold(
                                                        text::utf8ToUtf16(c.find)).size(), 1)),
                      number);
            // The text right after anchor n.
            EXPECT_EQ(view_->runScript("var a = document.getElementById('hitlink" + std::to_string(n) +
                                       "'), r = document.createRange(); r.setStartAfter(a);"
                                       " r.setEnd(document.body, document.body.childNodes.length);"
                                       " a.getAttribute('style') + '|' + r.toString().charAt(0)"),
                      "color: #800000; text-decoration: none; background: #80FF80|" + number)
                << c.find << " " << n;
        }
        // Marking changes no text, and the last match ends at the top.
        EXPECT_EQ(pagination::measuredChapterFrom(
                      view_->runScript("window.__ravelund.call('measure', [])").value_or(""))->content.text, text);
        EXPECT_GT(view_->verticalScrollPosition(), 1000);
        view_->reloadDocument();
    }
    // Across the italics, the match keeps its own markup.
    view_->markMatches("casa");
    EXPECT_EQ(view_->runScript("document.querySelector('#hitlink2 > i').textContent"), "sa");
    EXPECT_EQ(view_->markMatches(""), 0);
    EXPECT_EQ(view_->markMatches("assente"), 0);
}

TEST_F(HtmlViewTest, ViewDestroyedDuringALoadReportsNothing) {
    const std::string path = put("m.xhtml", kLong);
    int late = 0;
    auto* other = new HtmlView(frame_);
    other->setDocumentCompleteHandler([&](HtmlView&) { ++late; });
    other->Navigate(path);
    other->Destroy();
    // The remaining view's load completes; the destroyed one's never reports.
    navigateAndSettle(path);
    gui::waitFor([&] { return late > 0; }, kSettle);
    EXPECT_EQ(late, 0);
}

TEST_F(HtmlViewTest, KeyHandlerSeesKeysFirstAndCanSwallowThem) {
    navigateAndSettle(put("k.xhtml", kLong));
    // What reaches the document is recorded by the document itself.
    ASSERT_TRUE(view_->runScript("window.keysSeen = []; document.addEventListener('keydown', function (e) {"
                                 " window.keysSeen.push(e.key); }, true); 'ok'"));
    const auto documentKeys = [this] { return view_->runScript("window.keysSeen.join(',')").value_or(""); };
    std::vector<viewer::ViewKey> seen;
    view_->setKeyDownHandler([&](HtmlView&, viewer::ViewKey& key) {
        seen.push_back(key);
        if (key.keyCode == WXK_END) key.keyCode = 0;
    });
    // Without a window manager WebKit's document takes key strokes only
    // after a click into it.
    wxUIActionSimulator sim;
    const wxRect r = view_->GetScreenRect();
    sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
    gui::processPending();
    sim.MouseClick();
    view_->SetFocus();
    ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(view_->webView()); }));
    const auto press = [&](int keyCode, int modifiers) {
        sim.Char(keyCode, modifiers);
        gui::processPending();
    };

    press('F', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(gui::waitFor([&] { return !seen.empty() && seen.back().keyCode == 'F'; }));
    EXPECT_TRUE(seen.back().ctrl);
    EXPECT_TRUE(seen.back().shift);
    EXPECT_FALSE(seen.back().alt);

    press(WXK_END, 0);
    press('N', wxMOD_CONTROL);
    press(WXK_HOME, 0);
    ASSERT_TRUE(gui::waitFor([&] { return documentKeys().ends_with("Home"); }));
    // Each key once, in order, whether the page handled it or not.
    std::vector<int> codes;
    for (const viewer::ViewKey& k : seen) codes.push_back(k.keyCode);
    const std::vector<int> expectedCodes = {WXK_SHIFT, WXK_CONTROL, 'F', WXK_END, WXK_CONTROL, 'N', WXK_HOME};
    EXPECT_EQ(codes, expectedCodes);
    const std::string keys = documentKeys();
    EXPECT_EQ(keys.find("End"), std::string::npos) << keys;
    EXPECT_EQ(keys.find(",n"), std::string::npos) << keys;
    EXPECT_EQ(keys.find(",N"), std::string::npos) << keys;
    EXPECT_NE(keys.find("F"), std::string::npos) << keys;
}

}  // namespace

TEST_F(HtmlViewTest, ThePlaceOfTheCaretOutlastsANewLayoutAndTheIdsBeforeItAreKnown) {
    std::string words;
    for (int i = 1; i <= 400; ++i) words += "parola" + std::to_string(i) + " ";
    navigateAndSettle(put("p.xhtml", chapter(
        "<h1 id=\"a\">Inizio</h1><br/><div id=\"lungo\">" + words + "<span id=\"b\"></span>" + words +
        "</div><p id=\"c\">Dopo</p>")));
    view_->SetFocus();
    // No caret yet: the place is the first text in view, in the heading.
    EXPECT_EQ(view_->idsAtOrBeforeCaret({"a", "b", "nessuno"}), (std::vector<std::string>{"a", "nessuno"}));

    ASSERT_TRUE(view_->runScript("var t = document.getElementById('lungo').firstChild;"
                                 " getSelection().collapse(t, t.data.indexOf('parola300 ')); 'ok'"));
    const std::optional<HtmlView::CaretPlace> place = view_->caretPlace();
    ASSERT_TRUE(place);
    const int lungo = std::stoi(view_->runScript("String(Array.prototype.indexOf.call("
                                                 "document.body.getElementsByTagName('*'),"
                                                 " document.getElementById('lungo')))").value_or("-1"));
    EXPECT_EQ(place->element, lungo);
    EXPECT_EQ(place->character, static_cast<int>(words.find("parola300 ")));
    // Among the measured elements the line break does not count.
    EXPECT_EQ(place->measuredElement, lungo - 1);
    EXPECT_EQ(view_->idsAtOrBeforeCaret({"c", "b", "a"}), (std::vector<std::string>{"a"}));

    // A larger font lays every line out anew: the place is still that word,
    // its line at the top of the view.
    view_->reloadDocument();
    ASSERT_TRUE(view_->runScript("document.body.style.fontSize = '30px'; 'ok'"));
    const HtmlView::Landing landing = view_->landOnPlace(place->element, place->character);
    EXPECT_TRUE(landing);
    EXPECT_NE(landing.text.find("parola300"), std::string::npos) << landing.text;
    EXPECT_EQ(landing.text.find("parola1 "), std::string::npos) << landing.text;
    const std::string top =
        view_->runScript("var t = document.getElementById('lungo').firstChild, r = document.createRange();"
                         " r.setStart(t, t.data.indexOf('parola300 ')); var y = r.getClientRects()[0].top;"
                         " String(y > -1 && y < innerHeight / 2)")
            .value_or("");
    EXPECT_EQ(top, "true");
    // The reader's place is now the start of that line.
    const std::optional<HtmlView::CaretPlace> landed = view_->caretPlace();
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->element, place->element);
    EXPECT_GT(landed->character, 0);
    EXPECT_LE(landed->character, place->character);
    EXPECT_EQ(view_->idsAtOrBeforeCaret({"c", "b", "a"}), (std::vector<std::string>{"a"}));
    // A place the document no longer has lands nowhere.
    EXPECT_FALSE(view_->landOnPlace(9999, 0));
}
