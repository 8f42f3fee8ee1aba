// Read aloud with a real WebKit view and a voice that the tests drive: what
// is read of a chapter, where reading starts, the highlight, the caret and
// the focus, and the next chapter.
#include "harness.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/frame.h>

#include "fakevoice.h"
#include "platform/colours.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "shell/program_ui.h"  // completes the harness's program type
#include "speech/readaloud.h"
#include "speech/readaloud_ui.h"
#include "viewer/htmlview_ui.h"

namespace fs = std::filesystem;
using viewer::HtmlView;

namespace {

// Wraps a body in an XHTML document whose epub namespace lets bodies use epub:type; the style
// drops the body margin and spaces paragraphs 8px apart.
std::string chapter(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
           "<head><title>t</title><style>body{margin:0} p{margin:0 0 8px 0}</style></head><body>" +
           body + "</body></html>";
}

// MathML namespace, spliced into the math elements of kEverything so that they are parsed as
// MathML.
const char kMath[] = "http://www.w3.org/1998/Math/MathML";

// One chapter holding each kind of content whose reading the first test checks: a page break
// inside a sentence, list items, table cells, images with a description, with none and with an
// empty one, math with and without alttext, a page-break div, a footnote aside and two hidden
// paragraphs.
const std::string kEverything = chapter(
    "<h1>Capitolo primo</h1>"
    "<p id=\"uno\">Il <em>Sig.</em> Rossi arriva. Poi riparte<span epub:type=\"pagebreak\" id=\"p12\" title=\"12\"/>"
    " subito.</p>"
    "<ul><li>Pane</li><li>Latte</li></ul>"
    "<table><tr><td>Nome</td><td>Et\xC3\xA0</td></tr></table>"
    "<p><img src=\"porto.png\" alt=\"Il porto di Genova\"/></p>"
    "<p><img src=\"senza.png\"/></p>"
    "<p><img src=\"fregio.png\" alt=\"\"/>Decorata.</p>"
    "<p>L'area vale <math xmlns=\"" + std::string(kMath) + "\" alttext=\"pi r al quadrato\"><mi>&#x3C0;</mi>"
    "<msup><mi>r</mi><mn>2</mn></msup></math> metri.</p>"
    "<p>Senza alttext <math xmlns=\"" + std::string(kMath) + "\"><mi>x</mi><mo>+</mo><mn>1</mn></math> qui.</p>"
    "<div role=\"doc-pagebreak\" aria-label=\"13\"></div>"
    "<aside epub:type=\"footnote\" id=\"n1\"><p>Nota a pi\xC3\xA8 di pagina.</p></aside>"
    "<p style=\"display:none\">Nascosto.</p>"
    "<p style=\"visibility:hidden\">Invisibile.</p>"
    "<p>Fine.</p>");

// The reading window as read aloud sees it: the next chapter is the next
// file, shown without a landing.
struct Owner : speech::ReadAloud::Owner {
    // Set in SetUp; showNextChapter navigates it.
    HtmlView* view = nullptr;
    // Paths of the chapter files, in book order, filled by open; an index here is the value kept
    // in shown.
    std::vector<std::string> chapters;
    // Index of the chapter on screen, passed to documentShown on each completed load.
    int shown = 0;
    // Counts tellUnavailable calls; the test without the voice service expects exactly one.
    int unavailable = 0;
    // Returns false on the last chapter, which is where the reader ends the book; otherwise it
    // navigates, and the completion handler then reports the new index. With two chapters: shown 0
    // gives 1 >= 2 false, so it loads chapters[1] and shown becomes 1; a second call sees 2 >= 2
    // and returns false.
    bool showNextChapter() override {
        if (shown + 1 >= static_cast<int>(chapters.size())) return false;
        view->Navigate(chapters[static_cast<size_t>(++shown)]);
        return true;
    }
    void tellUnavailable() override { ++unavailable; }
    // Settings and places are dropped, so every start begins from the caret with no place kept.
    void keepVoiceSettings(const VoiceSettings&) override {}
    void keepPlace(const speech::ListeningPlace&) override {}
};

class ReadAloudViewTest : public gui::GuiTest {
protected:
    // Order matters: the view exists before the page that wraps it, owner_.view is set before the
    // reader can ask for a chapter, and the completion handler is installed before any navigation,
    // so every load is counted. The frame is shown and raised so that the view paints, for the
    // pixel checks, and can take the focus.
    void SetUp() override {
        gui::GuiTest::SetUp();
        folder_ = home() / "libro";
        fs::create_directories(folder_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "prova", wxDefaultPosition, wxSize(500, 400));
        view_ = new HtmlView(frame_);
        view_->SetSize(frame_->GetClientSize());
        page_ = std::make_unique<speech::ViewReadingPage>(*view_);
        owner_.view = view_;
        // The fake voice records every message in voice_ and lets the tests send its
        // notifications.
        reader_ = std::make_unique<speech::ReadAloud>(owner_, *page_, fixture::connectFakeVoice(voice_), VoiceSettings{});
        // completions_ is what open waits on; documentShown is told which chapter has just loaded.
        view_->setDocumentCompleteHandler([this](HtmlView&) {
            ++completions_;
            reader_->documentShown(owner_.shown);
        });
        frame_->Show();
        frame_->Raise();
        gui::processPending();
    }
    // The reader is reset before the frame, and with it the view, is destroyed; the wait lets the
    // pending destruction finish, for at most five seconds, before the next test.
    void TearDown() override {
        reader_.reset();
        frame_->Destroy();
        gui::waitFor([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
        gui::GuiTest::TearDown();
    }

    // The book's chapters, the first one shown.
    void open(const std::vector<std::string>& chapters) {
        // Each chapter is written as libro/capN.xhtml and its path appended in order, so that the
        // first navigation below shows index 0.
        for (size_t i = 0; i < chapters.size(); ++i) {
            const std::string path = fileio::fromPath(folder_ / ("cap" + std::to_string(i) + ".xhtml"));
            fileio::writeWholeFileAtomic(fileio::toPath(path), chapters[i]);
            owner_.chapters.push_back(path);
        }
        // Recording the count first makes the wait catch this navigation's completion, not an
        // earlier one.
        const int before = completions_;
        view_->Navigate(owner_.chapters[0]);
        ASSERT_TRUE(gui::waitFor([&] { return completions_ > before; }));
        view_->SetFocus();
        // The wait's result is not checked; focus may still be missing if the document never
        // reports it.
        gui::waitFor([&] { return view_->runScript("String(document.hasFocus())") == "true"; });
    }

    // "Leggi ad alta voce" as the window has it with no place kept.
    void f8() {
        // Toggles reading, as the command does.
        if (reader_->reading())
            reader_->stop();
        else
            reader_->start();
    }
    // Turns a missing script result into a fixed text, so that comparisons fail with a readable
    // value.
    std::string script(const std::string& js) { return view_->runScript(js).value_or("(nessuna risposta)"); }
    // The text highlighted as read aloud, once the page has it.
    std::string highlighted() {
        // Reads the first range of the 'ravelund-reading' highlight; an empty string means no
        // highlight or no range.
        return script("(function () { var h = CSS.highlights.get('ravelund-reading');"
                      " var r = h && Array.from(h)[0]; return r ? r.toString() : ''; })()");
    }
    // Polls for up to three seconds, since the highlight changes only after the page has handled
    // the voice's notification.
    bool highlightIs(const std::string& text) {
        return gui::waitFor([&] { return highlighted() == text; }, std::chrono::seconds(3));
    }
    // Where the caret is and what has the focus, as the screen reader finds them.
    std::string caretAndFocus() {
        // Gives "text@offset|tag#id", with either side empty when there is no anchor or no active
        // element; for example "Paragrafo 2, …@30|body#".
        return script("(function () { var s = getSelection(); var a = document.activeElement;"
                      " return (s.anchorNode ? s.anchorNode.textContent + '@' + s.anchorOffset : '') + '|' +"
                      " (a ? a.localName + '#' + a.id : ''); })()");
    }
    // The sentences the page's text makes, with these options.
    std::vector<std::string> sentences(speech::ReadingOptions options) {
        // No page text gives an empty list; otherwise the pieces are split into sentences with the
        // given options.
        std::vector<std::string> out;
        const std::optional<speech::PageText> text = page_->text(std::nullopt);
        if (!text) return out;
        for (const speech::Sentence& s : speech::sentencesOf(text->pieces, options)) out.push_back(s.text);
        return out;
    }
    // How many pixels of the view shown on screen have this colour, within
    // the rectangle (in the view's coordinates).
    int pixelsOf(const wxRect& r, std::uint32_t rgb) {
        // Captures that rectangle of the view's GDK window; -1 when no pixbuf comes back, which
        // fails both the zero and the positive checks.
        GtkWidget* widget = GTK_WIDGET(view_->webKitView());
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), r.x, r.y, r.width, r.height);
        if (!shot) return -1;
        int count = 0;
        const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
            for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
                // The row stride is used because rows may be padded; with four channels the alpha
                // byte is skipped.
                const guchar* p = pixels + y * stride + x * channels;
                // Packs the pixel as 0xRRGGBB and counts exact matches only: {255, 255, 0} becomes
                // 0xFFFF00.
                count += static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]) == rgb;
            }
        g_object_unref(shot);
        return count;
    }
    // The box of the element with this id, in the view.
    wxRect boxOf(const std::string& id) {
        // Rounded left, top, width and height from getBoundingClientRect; if parsing fails, the
        // rectangle keeps its zero default.
        const std::string box = script("(function () { var r = document.getElementById('" + id +
                                       "').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]"
                                       ".map(Math.round).join(' '); })()");
        wxRect r;
        std::sscanf(box.c_str(), "%d %d %d %d", &r.x, &r.y, &r.width, &r.height);
        return r;
    }
    // Puts the caret in the element with this id, at character n of its text.
    void caretAt(const std::string& id, int n) {
        // Walks the element's text nodes, subtracting their lengths until n falls inside one. For
        // p2's single 42-character node, n = 30 stays in it and lands inside "Frase 2 seconda.",
        // which starts at 26. An n equal to a node's length stays in that node, at its end.
        ASSERT_EQ(script("(function () { var w = document.createTreeWalker(document.getElementById('" + id +
                         "'), NodeFilter.SHOW_TEXT), t, n = " + std::to_string(n) +
                         "; while ((t = w.nextNode()) && n > t.data.length) n -= t.data.length;"
                         " getSelection().collapse(t, n); return 'ok'; })()"),
                  "ok");
    }

    fs::path folder_;
    wxFrame* frame_ = nullptr;
    HtmlView* view_ = nullptr;
    int completions_ = 0;
    // Holds the messages given to the fake voice and the means to send its begin, mark and end
    // notifications.
    fixture::FakeVoiceState voice_;
    Owner owner_;
    std::unique_ptr<speech::ViewReadingPage> page_;
    // Declared last, so the fixture destroys it first.
    std::unique_ptr<speech::ReadAloud> reader_;
};

// paragraphs(2) gives p0 and p1, each "Paragrafo k, frase prima. Frase k seconda.", two sentences
// per paragraph.
std::string paragraphs(int n, const std::string& id = "p") {
    std::string body;
    for (int k = 0; k < n; ++k)
        body += "<p id=\"" + id + std::to_string(k) + "\">Paragrafo " + std::to_string(k) + ", frase prima. Frase " +
                std::to_string(k) + " seconda.</p>";
    return body;
}

}  // namespace

TEST_F(ReadAloudViewTest, WhatIsReadOfAChapterInReadingOrder) {
    open({kEverything});
    // Each sentence, and whether it is read by default, with page numbers
    // and notes read, or both ways.
    enum Read { Always, ByDefault, WithBoth };
    // Listed in reading order; a page break inside a sentence splits it only when page numbers are
    // read.
    const std::pair<const char*, Read> lines[] = {
        {"Capitolo primo", Always},
        {"Il Sig. Rossi arriva.", Always},
        {"Poi riparte subito.", ByDefault},
        {"Poi riparte", WithBoth},
        {"Pagina 12", WithBoth},
        {"subito.", WithBoth},
        {"Pane", Always},
        {"Latte", Always},
        {"Nome", Always},
        {"Et\xC3\xA0", Always},
        {"Immagine: Il porto di Genova", Always},
        {"Immagine senza descrizione", Always},
        {"Decorata.", Always},
        {"L'area vale pi r al quadrato metri.", Always},
        {"Senza alttext x+1 qui.", Always},
        {"Pagina 13", WithBoth},
        {"Nota a pi\xC3\xA8 di pagina.", WithBoth},
        {"Fine.", Always},
    };
    std::vector<std::string> byDefault, withBoth;
    // Always lines go into both lists, ByDefault lines only into the default one and WithBoth
    // lines only into the other.
    for (const auto& [line, read] : lines) {
        if (read != WithBoth) byDefault.push_back(line);
        if (read != ByDefault) withBoth.push_back(line);
    }
    EXPECT_EQ(sentences({}), byDefault);
    // With both flags set, page numbers and notes are read, as in the table above.
    EXPECT_EQ(sentences({true, true}), withBoth);
}

TEST_F(ReadAloudViewTest, StartsAtTheCaretsSentenceAndTheHighlightFollowsTheVoiceWhileCaretAndFocusStay) {
    open({chapter(paragraphs(6))});
    caretAt("p2", 30);  // in "Frase 2 seconda."
    const std::string before = caretAndFocus();
    f8();
    ASSERT_TRUE(reader_->reading());
    // Starting gives exactly one message: the caret's sentence, not the whole paragraph.
    ASSERT_EQ(voice_.messages.size(), 1u);
    EXPECT_EQ(voice_.spoken(0), "Frase 2 seconda.");
    const std::vector<std::string> expected = {"Frase 2 seconda.", "Paragrafo 3, frase prima.", "Frase 3 seconda."};
    for (const std::string& sentence : expected) {
        // Each end below makes the reader send the next sentence, which becomes the last message
        // on the next pass.
        const int m = voice_.lastMessage();
        EXPECT_EQ(voice_.spoken(m), sentence);
        // The highlight follows the voice's notifications, not the messages given.
        EXPECT_TRUE(highlighted() != sentence || m == 0) << sentence;
        // Odd messages are announced by a reached mark and even ones by a begin, so the highlight
        // must follow both kinds of notification.
        if (m % 2)
            voice_.events->reachedMark(m, std::to_string(m));
        else
            voice_.begin(m);
        EXPECT_TRUE(highlightIs(sentence)) << highlighted();
        voice_.end(m);
    }
    // Reading moved neither the caret nor the focus.
    EXPECT_EQ(caretAndFocus(), before);
    EXPECT_TRUE(gui::hasFocus(view_->webView()));
}

TEST_F(ReadAloudViewTest, StopPutsTheCaretAtTheSentenceHeardLastAndTellsItsLineThenResumesThere) {
    open({chapter(paragraphs(4))});
    caretAt("p1", 0);
    f8();
    // The first sentence is heard to its end and the second is begun, so the second is the one
    // heard last.
    voice_.begin(0);
    voice_.end(0);
    voice_.begin(1);  // "Frase 1 seconda." is being heard
    f8();
    EXPECT_FALSE(reader_->reading());
    // Stopping removes the highlight.
    EXPECT_TRUE(highlightIs(""));
    // The caret at the sentence's start, the marker before it focused and
    // labelled with the line from there, which the screen reader speaks.
    EXPECT_EQ(script("(function () { var s = getSelection(); var m = document.getElementById('hitlink');"
                     " return s.anchorNode.data.substr(s.anchorOffset, 16) + '|' + (m ? m.getAttribute('aria-label') : '')"
                     " + '|' + (document.activeElement === m); })()"),
              "Frase 1 seconda.|Frase 1 seconda.|true");
    // Again without moving: from the same sentence.
    f8();
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 1 seconda.");
    // Stops again, so that the caret can be moved before the next start.
    f8();
    // After the caret moved: from the caret's sentence.
    caretAt("p3", 0);
    f8();
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Paragrafo 3, frase prima.");
}

TEST_F(ReadAloudViewTest, NextAndPreviousSentenceMoveTheReadingAndItsHighlight) {
    open({chapter(paragraphs(3))});
    caretAt("p0", 0);
    f8();
    voice_.begin(0);
    // Skipping gives a new message for the following sentence; the highlight moves only once that
    // message begins.
    reader_->nextSentence();
    EXPECT_EQ(voice_.spoken(voice_.lastMessage()), "Frase 0 seconda.");
    voice_.begin(voice_.lastMessage());
    EXPECT_TRUE(highlightIs("Frase 0 seconda."));
    reader_->nextSentence();
    voice_.begin(voice_.lastMessage());
    EXPECT_TRUE(highlightIs("Paragrafo 1, frase prima."));
    reader_->previousSentence();
    voice_.begin(voice_.lastMessage());
    EXPECT_TRUE(highlightIs("Frase 0 seconda."));
}

TEST_F(ReadAloudViewTest, TheHighlightIsKeptInViewWithoutMovingTheCaret) {
    // Eighty paragraphs put p60 below the first screen, hence the check that the page starts
    // unscrolled.
    open({chapter(paragraphs(80))});
    caretAt("p60", 0);
    ASSERT_EQ(script("String(scrollY)"), "0");
    f8();
    voice_.begin(0);
    ASSERT_TRUE(highlightIs("Paragrafo 60, frase prima."));
    // The highlighted range lies wholly inside the viewport, and the page has scrolled to show it.
    EXPECT_EQ(script("(function () { var r = Array.from(CSS.highlights.get('ravelund-reading'))[0]"
                     ".getBoundingClientRect(); return String(r.top >= 0 && r.bottom <= innerHeight); })()"),
              "true");
    EXPECT_NE(script("String(scrollY)"), "0");
}

TEST_F(ReadAloudViewTest, AtTheChaptersEndTheNextIsReadFromItsStartThenTheBookEnds) {
    open({chapter("<p id=\"a\">Ultima del primo.</p>"), chapter("<p>Primo del secondo. Fine.</p>")});
    caretAt("a", 0);
    f8();
    voice_.begin(0);
    voice_.end(0);
    // The next chapter loads asynchronously, so the test waits for its first message.
    ASSERT_TRUE(gui::waitFor([&] { return voice_.messages.size() == 2; }));
    EXPECT_EQ(owner_.shown, 1);
    EXPECT_EQ(voice_.spoken(1), "Primo del secondo.");
    voice_.begin(1);
    EXPECT_TRUE(highlightIs("Primo del secondo."));
    voice_.end(1);
    voice_.begin(2);
    voice_.end(2);
    // After the book's last sentence, one more message announces its end.
    EXPECT_EQ(voice_.spoken(3), "Fine del libro.");
    voice_.begin(3);
    voice_.end(3);
    EXPECT_FALSE(reader_->reading());
    // The caret is left at the start of the last sentence read.
    EXPECT_EQ(script("getSelection().anchorNode.data.substr(getSelection().anchorOffset)"), "Fine.");
}

TEST_F(ReadAloudViewTest, TheMessageWithoutTheServiceAndNothingElse) {
    open({chapter(paragraphs(2))});
    caretAt("p1", 0);
    const std::string before = caretAndFocus();
    // The fake voice now refuses the connection, so starting only reports it and changes nothing
    // on the page.
    voice_.reachable = false;
    f8();
    EXPECT_EQ(owner_.unavailable, 1);
    EXPECT_FALSE(reader_->reading());
    EXPECT_EQ(highlighted(), "");
    EXPECT_EQ(caretAndFocus(), before);
}

// What a reader who looks at the page sees: the sentence on the scheme's
// highlight, in its text colour, whatever colours the book's links have.
TEST_F(ReadAloudViewTest, TheHighlightTakesTheSchemesColours) {
    // A link inside the second sentence checks that the highlight's colours win over the link's.
    open({chapter("<p id=\"a\">Prima frase. <a href=\"#a\">Seconda</a> frase, scritta piuttosto grande.</p>")});
    for (const ColourScheme scheme : {ColourScheme::White, ColourScheme::Black, ColourScheme::Sepia}) {
        view_->setReaderStyle({200, scheme});
        caretAt("a", 0);
        f8();
        // Hears the first sentence through and begins the second, whose range is measured below.
        voice_.begin(voice_.lastMessage());
        voice_.end(voice_.lastMessage());
        voice_.begin(voice_.lastMessage());
        ASSERT_TRUE(highlightIs("Seconda frase, scritta piuttosto grande.")) << highlighted();
        // A wait that never succeeds: a fixed 300 ms pause for the repaint.
        gui::waitFor([] { return false; }, std::chrono::milliseconds(300));  // painted
        const std::string box = script("(function () { var r = Array.from(CSS.highlights.get('ravelund-reading'))[0]"
                                       ".getClientRects()[0]; return [r.left, r.top, r.width, r.height].map(Math.round)"
                                       ".join(' '); })()");
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(box.c_str(), "%d %d %d %d", &left, &top, &width, &height), 4) << box;
        const SchemeColours colours = schemeColours(scheme);
        const int background = pixelsOf({left, top, width, height}, colours.highlight);
        const int text = pixelsOf({left, top, width, height}, colours.highlightText);
        // The highlight colour must fill more than half the range's first box, and the text colour
        // must cover more than 20 pixels.
        EXPECT_GT(background, width * height / 2) << schemeNumber(scheme);
        EXPECT_GT(text, 20) << schemeNumber(scheme);
        // Stops before the next scheme starts again from the caret.
        f8();
    }
}

// The colour goes with the highlight: a sentence read before, in another
// paragraph, and the last one once reading stops, are painted as the page.
TEST_F(ReadAloudViewTest, NoColourIsLeftWhereTheHighlightWas) {
    open({chapter(paragraphs(4))});
    const std::uint32_t highlight = schemeColours(ColourScheme::White).highlight;
    caretAt("p1", 0);
    f8();
    voice_.begin(0);
    ASSERT_TRUE(highlightIs("Paragrafo 1, frase prima."));
    // Waits up to two seconds for the highlight to be painted before checking it.
    gui::waitFor([&] { return pixelsOf(boxOf("p1"), highlight) > 0; }, std::chrono::seconds(2));
    EXPECT_GT(pixelsOf(boxOf("p1"), highlight), 0);
    voice_.end(0);
    voice_.begin(1);
    voice_.end(1);
    voice_.begin(2);
    ASSERT_TRUE(highlightIs("Paragrafo 2, frase prima."));
    gui::waitFor([] { return false; }, std::chrono::milliseconds(300));  // painted
    // The paragraph of the sentence read before keeps none of the highlight colour.
    EXPECT_EQ(pixelsOf(boxOf("p1"), highlight), 0);
    EXPECT_GT(pixelsOf(boxOf("p2"), highlight), 0);
    f8();
    gui::waitFor([] { return false; }, std::chrono::milliseconds(300));
    // Once reading stops, the last sentence's paragraph is painted as the page again.
    EXPECT_EQ(pixelsOf(boxOf("p2"), highlight), 0);
}
