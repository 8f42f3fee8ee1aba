// "Aspetto del testo" over a real view showing a chapter with headings, a
// list, a table, code, a formula and a drawing with text, styled by the
// book as real books are: each setting reaches every element the moment it
// changes, the caret stays on its element and in view, Esc puts back what
// was there, OK saves for every book, the desktop's high-contrast theme is
// followed; colours of one's own reach the lists and the table of contents.
#include <atk/atk.h>
#include <gtk/gtk.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "answermessages.h"
#include "books.h"
#include "harness.h"
#include "platform/colours_ui.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "platform/wxtext.h"
#include "readingwindow.h"
#include "shell/program_ui.h"
#include "shell/settings.h"
#include "viewer/appearanceform_ui.h"
#include "viewer/readerstyle_ui.h"
#include "viewer/chaptermeasurer_ui.h"
#include "viewer/htmlview_ui.h"

namespace fs = std::filesystem;
using viewer::HtmlView;

namespace {

// A book's own look, each rule one the reader's must win over: a face of
// its own, justified and centred text, tight spacing, margins, colours.
const char kBookStyle[] =
    "body { font-family: Georgia, serif; text-align: justify; margin: 0 6%; padding: 0 1em; color: #333333;"
    " background-color: #F8F8F8; }\n"
    "h1 { font-family: 'Times New Roman', serif; text-align: center; line-height: 1.1; letter-spacing: -1px; }\n"
    "h2 { text-align: right; word-spacing: -2px; }\n"
    "p { line-height: 20px !important; letter-spacing: -0.01em; }\n"
    "li { word-spacing: 1px; color: #555555; }\n"
    "td { text-align: right; background-color: #FFFFEE; }\n"
    "code { font-family: Courier, monospace; }\n";

// Builds the chapter: two headings, twelve long paragraphs, then the probed list, table, code,
// formula, drawing and picture, then twelve short paragraphs. Each element the probe or SetUp
// looks for has an id.
std::string chapterBody() {
    std::string body =
        "<h1 id=\"titolo\">Capitolo primo</h1>\n"
        "<h2 id=\"sezione\">Una sezione del capitolo</h2>\n";
    // The ids run p1 to p12 here and p13 to p24 below, so no id repeats; p6 is probed and p9 holds
    // the caret.
    for (int i = 1; i <= 12; ++i)
        body += "<p id=\"p" + std::to_string(i) + "\">Paragrafo " + std::to_string(i) +
                ", abbastanza lungo da occupare pi\xC3\xB9 di una riga della vista anche quando il testo non \xC3\xA8"
                " ingrandito e le parole sono distanti le une dalle altre.</p>\n";
    body +=
        "<ul><li id=\"voce\">Una voce dell'elenco</li><li>Un'altra voce</li></ul>\n"
        "<table><tr><td id=\"cella\">Una cella</td><td>Un'altra cella</td></tr></table>\n"
        "<p>Il codice <code id=\"codice\">x = y + 1</code> in una riga.</p>\n"
        "<p id=\"conformula\">Una formula: <math xmlns=\"http://www.w3.org/1998/Math/MathML\" id=\"formula\">"
        "<mfrac><mi id=\"variabile\">x</mi><mn>2</mn></mfrac></math> nel testo.</p>\n"
        "<div style=\"display: inline-block\" id=\"cornicedisegno\">"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"disegno\" width=\"200\" height=\"60\">"
        "<rect width=\"200\" height=\"60\" fill=\"#FFFFFF\"/>"
        "<text id=\"etichetta\" x=\"10\" y=\"30\" font-size=\"14\" fill=\"#CC0000\">Testo del disegno</text></svg>"
        "</div>\n"
        "<p><span style=\"display: inline-block\" id=\"cornicefigura\"><img id=\"figura\" width=\"40\""
        " height=\"30\" alt=\"Figura\" src=\"data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==\"/>"
        "</span></p>\n";
    for (int i = 13; i <= 24; ++i) body += "<p id=\"p" + std::to_string(i) + "\">Paragrafo " + std::to_string(i) + ".</p>\n";
    return body;
}

// The elements of each kind whose computed style a setting must reach.
const std::vector<std::string> kTexts = {"titolo", "sezione", "p6", "voce", "cella", "codice", "etichetta"};
// The formula's ids are checked apart from kTexts, since their face is a math face and not the
// text face.
const std::vector<std::string> kFormula = {"formula", "variabile"};

// What the reader sees of each element: its computed style, the body's
// box and the width of one character of its face, the page's background,
// the picture's and the drawing's size.
const char kProbe[] = R"js((function () {
    var out = { elements: {} };
    ['titolo', 'sezione', 'p6', 'voce', 'cella', 'codice', 'etichetta', 'formula', 'variabile'].forEach(function (id) {
        var e = document.getElementById(id), s = getComputedStyle(e);
        out.elements[id] = { family: s.fontFamily, size: parseFloat(s.fontSize), lineHeight: s.lineHeight,
                             wordSpacing: parseFloat(s.wordSpacing) || 0, letterSpacing: parseFloat(s.letterSpacing) || 0,
                             align: s.textAlign, color: s.color, fill: s.fill };
    });
    var body = getComputedStyle(document.body), html = getComputedStyle(document.documentElement);
    var ch = document.createElement('span');
    ch.style.cssText = 'display: inline-block; width: 10ch; position: absolute';
    document.body.appendChild(ch);
    out.ch = ch.getBoundingClientRect().width / 10;
    document.body.removeChild(ch);
    out.marginLeft = parseFloat(body.marginLeft) + parseFloat(body.paddingLeft) + parseFloat(html.marginLeft) +
                     parseFloat(html.paddingLeft);
    out.marginRight = parseFloat(body.marginRight) + parseFloat(body.paddingRight) + parseFloat(html.marginRight) +
                      parseFloat(html.paddingRight);
    out.paragraphWidth = document.getElementById('p6').getBoundingClientRect().width;
    out.paragraphLeft = document.getElementById('p6').getBoundingClientRect().left;
    out.page = html.backgroundColor;
    out.bodyBackground = body.backgroundColor;
    out.cellBackground = getComputedStyle(document.getElementById('cella')).backgroundColor;
    // As laid out: a zoomed element reports its own box unzoomed, the box
    // around it as it is.
    out.pictureWidth = Math.round(document.getElementById('cornicefigura').getBoundingClientRect().width);
    out.drawingWidth = Math.round(document.getElementById('cornicedisegno').getBoundingClientRect().width);
    return JSON.stringify(out);
})())js";

// Strings are kept as the browser gives them; lineHeight stays text so it can be compared as
// "20px" or read with std::stod, which takes its leading number.
struct Style {
    std::string family, lineHeight, align, color, fill;
    double size = 0, wordSpacing = 0, letterSpacing = 0;
};

// raw keeps the whole JSON answer, so two probes can be compared for exact equality.
struct Probe {
    std::map<std::string, Style> elements;
    double ch = 0, marginLeft = 0, marginRight = 0, paragraphWidth = 0, paragraphLeft = 0;
    std::string page, bodyBackground, cellBackground, raw;
    int pictureWidth = 0, drawingWidth = 0;
};

// Every key read below must be present in kProbe's output, since the results of get are used
// without a check; only a missing answer or a missing "elements" is reported.
Probe probe(HtmlView& view) {
    Probe p;
    // A script with no result becomes empty text, which fails the check below.
    p.raw = view.runScript(kProbe).value_or("");
    const std::optional<json::Value> answer = json::parse(p.raw);
    if (!answer || !answer->get("elements")) {
        ADD_FAILURE() << "the probe gave no answer";
        return p;
    }
    // The order of the values follows the order of Style's members, since the struct is built by
    // aggregate initialisation.
    for (const auto& [id, e] : answer->get("elements")->members)
        p.elements[id] = {e.get("family")->string, e.get("lineHeight")->string, e.get("align")->string,
                          e.get("color")->string, e.get("fill")->string, e.get("size")->number,
                          e.get("wordSpacing")->number, e.get("letterSpacing")->number};
    p.ch = answer->get("ch")->number;
    p.marginLeft = answer->get("marginLeft")->number;
    p.marginRight = answer->get("marginRight")->number;
    p.paragraphWidth = answer->get("paragraphWidth")->number;
    p.paragraphLeft = answer->get("paragraphLeft")->number;
    p.page = answer->get("page")->string;
    p.bodyBackground = answer->get("bodyBackground")->string;
    p.cellBackground = answer->get("cellBackground")->string;
    // The script has already rounded both widths, so toInt loses nothing.
    p.pictureWidth = answer->get("pictureWidth")->toInt(0);
    p.drawingWidth = answer->get("drawingWidth")->toInt(0);
    return p;
}

// Where the caret is: its element, and whether its line is in view (its
// middle: a line may stand a little higher than its text).
struct Caret {
    // -1 until the view gives the caret's element.
    int element = -1;
    bool inView = false;
};

// The script cuts the selection down to the one character after the caret (none when the container
// has no length) so getClientRects gives a box for its line; the line counts as in view when the
// middle of that box lies between 0 and the window's inner height. A script with no result gives
// "", read as not in view.
Caret caret(HtmlView& view) {
    const std::string inView = view.runScript(
        "(function () { var s = window.getSelection(); if (!s.rangeCount) return 'false';"
        " var r = s.getRangeAt(0).cloneRange(); r.setEnd(r.startContainer, Math.min(r.startOffset + 1,"
        " r.startContainer.length || 0)); var b = r.getClientRects()[0];"
        " return String(!!b && (b.top + b.bottom) / 2 > 0 && (b.top + b.bottom) / 2 < window.innerHeight); })()")
            .value_or("");
    return {view.caretElementIndex(), inView == "true"};
}

// A choice changed as the reader changes it: the item shown, then the
// toolkit's notification.
void choose(wxChoice* choice, int item) {
    // In a void function the assertion returns at once; itemOf and colourItem give -1 for a value
    // that is not offered.
    ASSERT_GE(item, 0);
    // wxChoice::SetSelection sends no event, so the wxEVT_CHOICE event is built and processed by
    // hand and the form's handler runs as it would for the reader.
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(item);
    choice->ProcessWindowEvent(event);
}

void tick(wxCheckBox* box, bool on) {
    // As with the choice: SetValue alone sends no wxEVT_CHECKBOX.
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->ProcessWindowEvent(event);
}

// The item of a field that offers this value.
int itemOf(AppearanceField field, int value) {
    // A linear search over the field's choices by value; the index returned is the item's position
    // in the choice control.
    const auto choices = appearanceChoices(field);
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return static_cast<int>(i);
    return -1;
}

// Looks a named colour up by its shown name; -1 when no colour has that name.
int colourItem(std::string_view name) {
    const auto colours = namedColours();
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].name == name) return static_cast<int>(i);
    return -1;
}

// Splits 0xRRGGBB into its three channels, e.g. 0x00008B gives red 0, green 0, blue 139.
wxColour colour(std::uint32_t rgb) { return wxColour(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF); }

// The text of the label the screen reader is given for a control; empty
// without one.
std::string labelledBy(wxWindow* control) {
    // The accessible object's relation set is a new reference and is released below; the relation
    // and its target are borrowed from it, and only the first target's name is read.
    AtkObject* accessible = gtk_widget_get_accessible(control->GetHandle());
    AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
    AtkRelation* labelled = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
    std::string text;
    if (labelled && atk_relation_get_target(labelled)->len > 0)
        text = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(atk_relation_get_target(labelled), 0)));
    g_object_unref(relations);
    return text;
}

// Colours of one's own and the following of the desktop's theme are the
// whole program's: each test leaves them as it found them.
struct ListColoursRestored {
    // Writes the default TextAppearance back as the list colours when the test object is
    // destroyed, so one test's colours never reach the next.
    ~ListColoursRestored() { useListColours(TextAppearance{}); }
};

class Appearance : public gui::GuiTest {
protected:
    // The book is written as an unpacked tree, so the view can navigate straight to the chapter
    // file.
    void SetUp() override {
        gui::GuiTest::SetUp();
        fixture::Book book;
        book.styleSheet = kBookStyle;
        fixture::Chapter chapter;
        chapter.href = "Text/cap1.xhtml";
        chapter.label = "Capitolo primo";
        chapter.body = chapterBody();
        book.chapters.push_back(chapter);
        fixture::writeTree(home() / "libro", fixture::epubFiles(book));
        chapter_ = (home() / "libro" / "OEBPS" / "Text" / "cap1.xhtml").string();
        // The frame's size fixes the view's size, which the measuring test passes on to the
        // measurer.
        frame_ = new wxFrame(nullptr, wxID_ANY, "Libro", wxDefaultPosition, wxSize(700, 500));
        view_ = new HtmlView(frame_);
        // completions_ counts finished loads; SetUp waits for the first one before touching the
        // page.
        view_->setDocumentCompleteHandler([this](HtmlView&) { ++completions_; });
        form_ = new TappearanceForm(frame_);
        frame_->Show();
        frame_->Raise();
        gui::processPending();
        view_->Navigate(chapter_);
        ASSERT_TRUE(gui::waitFor([this] { return completions_ > 0; }));
        view_->SetFocus();
        // The reader is well into the chapter, the caret in a paragraph
        // below the first screen.
        ASSERT_TRUE(view_->landOnId("p9"));
        // The caret as it is here is what expectCaretKept compares every later caret against.
        caretBefore_ = caret(*view_);
        ASSERT_GE(caretBefore_.element, 0);
        ASSERT_TRUE(caretBefore_.inView);
    }
    void TearDown() override {
        // Destroy is not immediate; the wait for every top-level window to be gone is bounded at
        // five seconds so a stuck window cannot hang the run.
        frame_->Destroy();
        gui::waitFor([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
        gui::GuiTest::TearDown();
    }

    // Runs the dialog for `start`; act runs in its modal loop once it is on
    // screen and must close it (a dialog still open after it is cancelled).
    std::optional<ReaderSettings> runDialog(const ReaderSettings& start, const std::function<void()>& act) {
        bool acted = false;
        // CallAfter queues act so it runs inside ShowModal's own event loop; if act leaves the
        // dialog open, it is failed and cancelled so that ShowModal returns and the test cannot
        // hang.
        form_->CallAfter([&] {
            acted = true;
            if (gui::waitFor([&] { return form_->IsShownOnScreen(); })) act();
            else ADD_FAILURE() << "the dialog is not shown";
            if (form_->IsModal()) {
                ADD_FAILURE() << "the dialog is still open";
                form_->EndModal(wxID_CANCEL);
            }
        });
        // The second argument is called with each setting the dialog applies; each one is recorded
        // in applied_ and restyles the view. The result is empty when the dialog is cancelled and
        // holds the settings on OK.
        const std::optional<ReaderSettings> chosen = form_->ShowModal(start, [this](const ReaderSettings& s) {
            applied_.push_back(s);
            view_->setReaderStyle(readerStyleFor(s));
        });
        // acted stays false when the queued call never ran inside the modal loop.
        EXPECT_TRUE(acted);
        return chosen;
    }

    // After a change: the caret still on its element, its line in view.
    void expectCaretKept(const std::string& what) {
        const Caret now = caret(*view_);
        EXPECT_EQ(now.element, caretBefore_.element) << what;
        EXPECT_TRUE(now.inView) << what;
    }

    std::string chapter_;
    wxFrame* frame_ = nullptr;
    HtmlView* view_ = nullptr;
    TappearanceForm* form_ = nullptr;
    int completions_ = 0;
    Caret caretBefore_;
    // Every setting the dialog applied, in order; the last one is what the view shows.
    std::vector<ReaderSettings> applied_;
    // Declared last, so it is the first member destroyed.
    ListColoursRestored restored_;
};

}  // namespace

TEST_F(Appearance, EachSettingReachesEveryElementAtOnceTheCaretKeptAndEscPutsBackWhatWasThere) {
    // Taken before any change, so the probe after Esc can be compared with it byte for byte.
    const Probe before = probe(*view_);
    // The book's own look stands before any change: nothing is laid over it.
    ASSERT_EQ(before.elements.at("titolo").align, "center");
    ASSERT_EQ(before.elements.at("p6").align, "justify");
    ASSERT_EQ(before.elements.at("p6").lineHeight, "20px");
    // 6% of the body's width plus 1em of padding, well over 20 pixels at this window size.
    ASSERT_GT(before.marginLeft, 20);

    auto everyText = [](const Probe& p, const std::function<void(const std::string&, const Style&)>& check) {
        for (const std::string& id : kTexts) check(id, p.elements.at(id));
    };
    // Builds a check: every text element in the text face except the code element, which gets the
    // code face, and both formula elements in the formula face.
    auto family = [](const char* text, const char* code, const char* formula) {
        return [=](const Probe& p) {
            for (const std::string& id : kTexts)
                EXPECT_EQ(p.elements.at(id).family, id == "codice" ? code : text) << id;
            for (const std::string& id : kFormula) EXPECT_EQ(p.elements.at(id).family, formula) << id;
        };
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<void(const Probe&)> check;
    };
    // Steps run in order and build on one another: each change stays while the next is made.
    const std::vector<Step> steps = {
        {"sans-serif", [&] { choose(form_->Choice1, itemOf(AppearanceField::Typeface, 2)); },
         family("\"DejaVu Sans\", \"Liberation Sans\", sans-serif",
                "\"DejaVu Sans Mono\", \"Liberation Mono\", monospace",
                "\"DejaVu Sans\", \"Liberation Sans\", \"DejaVu Math TeX Gyre\", math")},
        {"OpenDyslexic", [&] { choose(form_->Choice1, itemOf(AppearanceField::Typeface, 4)); },
         family("OpenDyslexic, sans-serif", "OpenDyslexicMono, \"DejaVu Sans Mono\", monospace",
                "OpenDyslexic, \"DejaVu Math TeX Gyre\", math")},
        {"line height 1,5", [&] { choose(form_->Choice2, itemOf(AppearanceField::LineHeight, 150)); },
         [&](const Probe& p) {
             everyText(p, [](const std::string& id, const Style& s) {
                 // Field values are in hundredths of the font size: 150 gives 1.5 times, so a
                 // 16-pixel text gets a 24px line, within half a pixel.
                 EXPECT_NEAR(std::stod(s.lineHeight), 1.5 * s.size, 0.5) << id << ": " << s.lineHeight;
             });
             // The formula is not in kTexts, so its line height is checked here.
             EXPECT_NEAR(std::stod(p.elements.at("formula").lineHeight), 1.5 * p.elements.at("formula").size, 0.5);
         }},
        {"word spacing", [&] { choose(form_->Choice3, itemOf(AppearanceField::WordSpacing, 30)); },
         [&](const Probe& p) {
             everyText(p, [](const std::string& id, const Style& s) {
                 // 30 hundredths: a 20-pixel text gets 6 pixels between words, within 0.1.
                 EXPECT_NEAR(s.wordSpacing, 0.3 * s.size, 0.1) << id;
             });
         }},
        {"letter spacing", [&] { choose(form_->Choice4, itemOf(AppearanceField::LetterSpacing, 10)); },
         [&](const Probe& p) {
             everyText(p, [](const std::string& id, const Style& s) {
                 EXPECT_NEAR(s.letterSpacing, 0.1 * s.size, 0.1) << id;
             });
             // The letter spacing must also reach the formula's variable.
             EXPECT_NEAR(p.elements.at("variabile").letterSpacing, 0.1 * p.elements.at("variabile").size, 0.1);
         }},
        {"flush left", [&] { tick(form_->CheckBox1, false); },
         [&](const Probe& p) {
             // Flush left is reported as "start", not "left".
             everyText(p, [](const std::string& id, const Style& s) { EXPECT_EQ(s.align, "start") << id; });
         }},
        {"no margins", [&] { choose(form_->Choice5, itemOf(AppearanceField::Margins, 0)); },
         [&](const Probe& p) {
             // Margins of 0 clear the book's margin and padding on both the body and the root, and
             // the paragraph starts at the left edge.
             EXPECT_EQ(p.marginLeft, 0);
             EXPECT_EQ(p.marginRight, 0);
             EXPECT_EQ(p.paragraphLeft, 0);
         }},
        {"margins of 4 characters", [&] { choose(form_->Choice5, itemOf(AppearanceField::Margins, 4)); },
         [&](const Probe& p) {
             // ch is the width of one character of the body's face, measured in the script as a
             // 10ch span divided by 10; with ch of 8 pixels, 4 characters give 32 pixels, within
             // one pixel.
             EXPECT_NEAR(p.marginLeft, 4 * p.ch, 1.0);
             EXPECT_NEAR(p.marginRight, 4 * p.ch, 1.0);
         }},
        {"lines of 30 characters", [&] { choose(form_->Choice6, itemOf(AppearanceField::LineLength, 30)); },
         [&](const Probe& p) {
             // The paragraph must be capped at 30 characters but not much narrower: above 25
             // characters shows the cap, not just some smaller width.
             EXPECT_LE(p.paragraphWidth, 30 * p.ch + 1);
             EXPECT_GT(p.paragraphWidth, 25 * p.ch);
         }},
        {"the black scheme", [&] { choose(form_->Choice7, 1); },
         [&](const Probe& p) {
             // The black scheme recolours the page and every element but the drawing's text; the
             // table cell's own background becomes transparent, so it no longer shows over the
             // page.
             EXPECT_EQ(p.page, "rgb(0, 0, 0)");
             for (const auto& [id, s] : p.elements)
                 if (id != "etichetta") {
                     EXPECT_EQ(s.color, "rgb(255, 255, 255)") << id;
                 }
             EXPECT_EQ(p.cellBackground, "rgba(0, 0, 0, 0)");
             // A drawing keeps its colours, the text in it too.
             EXPECT_EQ(p.elements.at("etichetta").fill, "rgb(204, 0, 0)");
         }},
        {"yellow on dark blue",
         [&] {
             // Item 3 of the scheme choice enables the two colour choices, so it is chosen before
             // them.
             choose(form_->Choice7, 3);
             choose(form_->Choice8, colourItem("Giallo"));
             choose(form_->Choice9, colourItem("Blu scuro"));
         },
         [&](const Probe& p) {
             EXPECT_EQ(p.page, "rgb(0, 0, 139)");
             for (const auto& [id, s] : p.elements)
                 if (id != "etichetta") {
                     EXPECT_EQ(s.color, "rgb(255, 255, 0)") << id;
                 }
             EXPECT_EQ(p.elements.at("etichetta").fill, "rgb(204, 0, 0)");
         }},
    };

    const std::optional<ReaderSettings> chosen = runDialog(ReaderSettings{}, [&] {
        EXPECT_TRUE(gui::hasFocus(form_->Choice1));
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // The count taken before the change must have grown by the time choose returns, so the
            // view is restyled at once.
            const size_t calls = applied_.size();
            step.change();
            // Shown at once: by the time the field has changed, the book has.
            EXPECT_GT(applied_.size(), calls);
            step.check(probe(*view_));
            expectCaretKept(step.what);
        }
        // After the last step the label gives the contrast of the yellow and dark blue pair, with
        // a decimal comma.
        EXPECT_EQ(form_->Label1->GetLabel().utf8_string(), "Contrasto 14,2 a 1");
        // Esc on the first field cancels the dialog; the wait lets it disappear before act
        // returns.
        gui::pressKey(form_->Choice1, WXK_ESCAPE);
        gui::waitFor([&] { return !form_->IsShown(); });
    });
    EXPECT_FALSE(chosen);
    // Everything as it was, the caret too; nothing saved.
    ASSERT_FALSE(applied_.empty());
    // On cancel the starting settings are applied again, and they are the last thing applied.
    EXPECT_EQ(applied_.back(), ReaderSettings{});
    // The probe's raw JSON must be identical: every probed value is back as it was.
    EXPECT_EQ(probe(*view_).raw, before.raw);
    expectCaretKept("Esc");
    EXPECT_FALSE(fs::exists(settingsFile()));
}

// The style is set directly, with no dialog; the wrapper boxes are measured because a zoomed
// element reports its own box unzoomed. At 200% the 40-pixel picture must measure 80 and the
// 200-pixel drawing 400, while the black scheme leaves the drawing's red text as it was.
TEST_F(Appearance, PicturesAndFormulasGrowWithTheZoomTheirColoursKept) {
    ReaderSettings settings;
    view_->setReaderStyle(readerStyleFor(settings));
    const Probe atHundred = probe(*view_);
    settings.zoom = 200;
    settings.color = ColourScheme::Black;
    view_->setReaderStyle(readerStyleFor(settings));
    const Probe atTwoHundred = probe(*view_);
    EXPECT_EQ(atHundred.pictureWidth, 40);
    EXPECT_EQ(atTwoHundred.pictureWidth, 80);
    EXPECT_EQ(atHundred.drawingWidth, 200);
    EXPECT_EQ(atTwoHundred.drawingWidth, 400);
    EXPECT_NEAR(atTwoHundred.elements.at("formula").size, 2 * atHundred.elements.at("formula").size, 0.5);
    EXPECT_EQ(atTwoHundred.elements.at("etichetta").fill, "rgb(204, 0, 0)");
    expectCaretKept("zoom");
}

// Down on the first field moves it to item 1 and the view follows before the dialog closes;
// Button2 cancels, so the book's own face comes back.
TEST_F(Appearance, TheKeysChangeAFieldAndTheBookFollows) {
    runDialog(ReaderSettings{}, [&] {
        ASSERT_TRUE(gui::hasFocus(form_->Choice1));
        gui::pressKey(form_->Choice1, WXK_DOWN);
        ASSERT_TRUE(gui::waitFor([&] { return form_->Choice1->GetSelection() == 1; }));
        EXPECT_EQ(probe(*view_).elements.at("p6").family, "\"Liberation Serif\", \"DejaVu Serif\", serif");
        gui::click(form_->Button2);
    });
    EXPECT_EQ(probe(*view_).elements.at("p6").family, "Georgia, serif");
}

TEST_F(Appearance, OkSavesForEveryBookAndGivesTheSettings) {
    fs::create_directories(settingsFile().parent_path());
    ReaderSettings start;
    // A zoom and a folder that the dialog does not show must come back unchanged in the result.
    start.zoom = 130;
    start.FolderProgData = "/una/cartella";
    const std::optional<ReaderSettings> chosen = runDialog(start, [&] {
        choose(form_->Choice2, itemOf(AppearanceField::LineHeight, 200));
        choose(form_->Choice6, itemOf(AppearanceField::LineLength, 60));
        choose(form_->Choice7, 2);
        gui::click(form_->Button1);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->zoom, 130);
    // The whole file is compared as text, so any change in key order, key names or format fails
    // here; item 2 of the scheme choice is saved as color=2 and read back as Sepia.
    EXPECT_EQ(fileio::readWholeFile(settingsFile()),
              "[FOLDER]\ncolor=2\n[APPEARANCE]\nfont=0\nlineheight=200\nwordspacing=0\nletterspacing=0\njustify=1\n"
              "margins=-1\nlinelength=60\nowncolors=0\ntextcolor=FFFF00\nbackgroundcolor=000000\nhighcontrast=1\n");
    EXPECT_EQ(chosen->FolderProgData, "/una/cartella");
    EXPECT_EQ(chosen->color, ColourScheme::Sepia);
    EXPECT_EQ(chosen->appearance.lineHeight, 200);
    EXPECT_EQ(chosen->appearance.lineLength, 60);
    // Read back through the settings reader, so what was written also loads as the same
    // appearance.
    const ReaderSettings saved = readReaderSettings(IniFile(settingsFile().string()), home().string());
    EXPECT_EQ(saved.color, ColourScheme::Sepia);
    EXPECT_EQ(saved.appearance, chosen->appearance);
    // The book stays as it was last shown: nothing put back.
    EXPECT_EQ(applied_.back(), *chosen);
}

// A pair under 4.5 to 1 is asked about; a pair of one colour on itself is
// refused. Until it is confirmed nothing is saved and the dialog stays.
TEST_F(Appearance, APairOfLowContrastIsConfirmedFirst) {
    // Registered for the whole test: every message box is recorded and answered with answer, OK
    // unless changed.
    gui::AnswerMessages messages;
    const std::optional<ReaderSettings> chosen = runDialog(ReaderSettings{}, [&] {
        // One colour on itself is refused outright: one message, and the dialog stays open.
        choose(form_->Choice7, 3);
        choose(form_->Choice8, colourItem("Bianco"));
        choose(form_->Choice9, colourItem("Bianco"));
        gui::click(form_->Button1);
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text.utf8_string(),
                  "Il testo e lo sfondo hanno lo stesso colore: il testo non si vedrebbe. Scegli un altro colore.");
        EXPECT_TRUE(form_->IsModal());

        // Light grey on white has a contrast under 4.5 to 1; each colour's item also names the
        // contrast it would give.
        choose(form_->Choice8, colourItem("Grigio chiaro"));
        EXPECT_EQ(form_->Label1->GetLabel().utf8_string(), "Contrasto 1,4 a 1");
        EXPECT_EQ(form_->Choice8->GetString(static_cast<unsigned>(colourItem("Nero"))).utf8_string(),
                  "Nero, contrasto 21 a 1");
        // Answering No keeps the dialog open, puts the focus back on the text colour and saves
        // nothing.
        messages.answer = wxID_NO;
        gui::click(form_->Button1);
        ASSERT_EQ(messages.seen.size(), 2u);
        EXPECT_EQ(messages.seen[1].text.utf8_string(),
                  "Il contrasto tra testo e sfondo \xC3\xA8 di 1,4 a 1, meno di 4,5 a 1: il testo potrebbe essere "
                  "difficile da leggere. Vuoi usare comunque questi colori?");
        EXPECT_EQ(messages.seen[1].caption, wxS("Attenzione"));
        EXPECT_TRUE(form_->IsModal());
        EXPECT_TRUE(gui::hasFocus(form_->Choice8));
        EXPECT_FALSE(fs::exists(settingsFile()));

        // A settings file that cannot be written is told of, and the dialog
        // stays for another try or to cancel.
        std::ofstream(settingsFile().parent_path()) << "non una cartella";
        messages.answer = wxID_YES;
        gui::click(form_->Button1);
        ASSERT_EQ(messages.seen.size(), 4u);
        EXPECT_TRUE(messages.seen[3].text.Contains(wxFromUtf8(settingsFile().string()))) << messages.seen[3].text;
        EXPECT_TRUE(form_->IsModal());
        fs::remove(settingsFile().parent_path());

        // With the folder free again, OK saves and closes.
        gui::click(form_->Button1);
    });
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->appearance.ownColours);
    // ColourPair holds the text colour first, then the background: light grey text on white.
    EXPECT_EQ(chosen->appearance.colours, (ColourPair{0xD3D3D3, 0xFFFFFF}));
    EXPECT_EQ(readReaderSettings(IniFile(settingsFile().string()), home().string()).appearance, chosen->appearance);
}

// What the screen reader is given for each field: its label, and a colour
// named with the contrast it gives.
TEST_F(Appearance, EveryFieldIsLabelledForTheScreenReader) {
    runDialog(ReaderSettings{}, [&] {
        // Each choice paired with the label the screen reader must be given for it.
        const std::pair<wxWindow*, const char*> fields[] = {
            {form_->Choice1, "Carattere"},        {form_->Choice2, "Interlinea"},
            {form_->Choice3, "Spaziatura parole"}, {form_->Choice4, "Spaziatura lettere"},
            {form_->Choice5, "Margini"},          {form_->Choice6, "Larghezza massima della riga"},
            {form_->Choice7, "Colori"},           {form_->Choice8, "Colore del testo"},
            {form_->Choice9, "Colore dello sfondo"},
        };
        for (const auto& [field, label] : fields) EXPECT_EQ(labelledBy(field), label);
        // The check boxes are named by their own text, never by the text of
        // the contrast shown before one of them.
        for (wxCheckBox* box : {form_->CheckBox1, form_->CheckBox2})
            EXPECT_TRUE(labelledBy(box).empty() || labelledBy(box) == box->GetLabel().utf8_string()) << labelledBy(box);
        EXPECT_EQ(form_->CheckBox1->GetLabel(), wxS("Giustificato"));
        EXPECT_EQ(form_->CheckBox2->GetLabel(), wxS("Segui il contrasto elevato del sistema"));
        EXPECT_EQ(form_->GetTitle(), wxS("Aspetto del testo"));
        EXPECT_EQ(form_->Choice7->GetString(0).utf8_string(), "Bianco, contrasto 21 a 1");
        EXPECT_EQ(form_->Choice7->GetString(2).utf8_string(), "Seppia, contrasto 18,5 a 1");
        // The pair's colours are a choice only while the pair is.
        EXPECT_FALSE(form_->Choice8->IsEnabled());
        choose(form_->Choice7, 3);
        EXPECT_TRUE(form_->Choice8->IsEnabled());
        EXPECT_TRUE(form_->Choice9->IsEnabled());
        gui::click(form_->Button2);
    });
}

TEST_F(Appearance, TheDesktopsHighContrastThemeIsFollowed) {
    // The current theme name is saved here and set back after the loop; g_free releases the string
    // g_object_get returned.
    GtkSettings* gtk = gtk_settings_get_default();
    gchar* savedTheme = nullptr;
    g_object_get(gtk, "gtk-theme-name", &savedTheme, nullptr);
    struct Theme {
        const char* name;
        std::optional<ColourPair> colours;
    } themes[] = {// GTK 3's own themes: the colours of their text areas.
                  {"HighContrastInverse", ColourPair{0xFFFFFF, 0x2D2D2D}},
                  {"HighContrast", ColourPair{0x000000, 0xFFFFFF}},
                  {"Adwaita", std::nullopt}};
    auto* list = new wxDataViewListCtrl(frame_, wxID_ANY);
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.name);
        g_object_set(gtk, "gtk-theme-name", theme.name, nullptr);
        gui::processPending();
        // A high-contrast theme gives the colours of its text areas, and an ordinary theme gives
        // none.
        EXPECT_EQ(desktopHighContrast(), theme.colours);
        // Sepia and a pair of one's own give way to the theme.
        ReaderSettings settings;
        settings.color = ColourScheme::Sepia;
        // Sepia and then item 3, the pair of one's own, must both give way to a high-contrast
        // theme; under an ordinary theme the default pair is shown.
        runDialog(settings, [&] {
            choose(form_->Choice7, 3);
            const Probe p = probe(*view_);
            const ColourPair shown = theme.colours.value_or(settings.appearance.colours);
            // Formats 0xRRGGBB as the computed-style string, e.g. 0x2D2D2D gives "rgb(45, 45,
            // 45)".
            const auto css = [](std::uint32_t rgb) {
                return "rgb(" + std::to_string(rgb >> 16) + ", " + std::to_string(rgb >> 8 & 0xFF) + ", " +
                       std::to_string(rgb & 0xFF) + ")";
            };
            EXPECT_EQ(p.page, css(shown.background));
            EXPECT_EQ(p.elements.at("p6").color, css(shown.text));
            // The lists also take the theme's colours, even when asked for Sepia.
            setListColor(list, ColourScheme::Sepia);
            EXPECT_EQ(list->GetBackgroundColour(), colour(shown.background));
            EXPECT_EQ(list->GetForegroundColour(), colour(shown.text));
            // The label starts with the theme's text only while a high-contrast theme is in use.
            EXPECT_EQ(form_->Label1->GetLabel().utf8_string().starts_with("Colori del contrasto elevato del sistema"),
                      theme.colours.has_value());

            // Not followed: one's own pair again, in the book and the lists.
            tick(form_->CheckBox2, false);
            EXPECT_EQ(probe(*view_).page, css(settings.appearance.colours.background));
            setListColor(list, ColourScheme::Sepia);
            EXPECT_EQ(list->GetBackgroundColour(), colour(settings.appearance.colours.background));
            gui::click(form_->Button2);
        });
    }
    g_object_set(gtk, "gtk-theme-name", savedTheme, nullptr);
    g_free(savedTheme);
}

// The chapter's pages are counted as the reader sees it: the measuring
// process lays it out by the same rules as the view, for every style.
TEST_F(Appearance, TheMeasuringProcessLaysTheChapterOutAsTheViewDoes) {
    // For each case the view is restyled and its scroll height read; then the measurer lays out
    // the same chapter at the same size with the same style, and the two heights must be equal.
    viewer::ChapterMeasurer measurer;
    struct Case {
        const char* what;
        void (*change)(ReaderSettings&);
    } cases[] = {
        {"the book's own", [](ReaderSettings&) {}},
        {"OpenDyslexic, tall lines, wide spaces and margins",
         [](ReaderSettings& s) {
             s.appearance.typeface = Typeface::OpenDyslexic;
             s.appearance.lineHeight = 250;
             s.appearance.wordSpacing = 50;
             s.appearance.margins = 10;
         }},
        {"short lines at 150%, flush left, wide letters",
         [](ReaderSettings& s) {
             s.zoom = 150;
             s.appearance.lineLength = 30;
             s.appearance.letterSpacing = 20;
             s.appearance.justified = false;
         }},
    };
    std::vector<int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderSettings settings;
        c.change(settings);
        const stylesheet::ReaderStyle style = readerStyleFor(settings);
        view_->setReaderStyle(style);
        const int seen = std::stoi(view_->runScript("String(document.body.scrollHeight)").value_or("0"));
        std::optional<pagination::MeasuredChapter> measured;
        bool done = false;
        // The callback gets an empty result when measuring fails; done is set either way, so the
        // wait ends and the failure shows at the check below.
        measurer.measure(chapter_, {view_->GetSize().x, view_->GetSize().y}, style, [&](std::optional<pagination::MeasuredChapter> m) {
            measured = std::move(m);
            done = true;
        });
        // The wait allows up to 40 seconds for the measuring process.
        ASSERT_TRUE(gui::waitFor([&] { return done; }, std::chrono::seconds(40)));
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->scrollHeight, seen);
        heights.push_back(seen);
    }
    // Both styled cases must lengthen the chapter, so the cases differ and agreement is not
    // reached by chance.
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_GT(heights[2], heights[0]);
}

// The colours of one's own reach the table of contents and the lists, as
// the schemes do.
class AppearanceOfTheWindows : public gui::ReadingWindowTest {
    // Restores the list colours after this test too, since own colours are written for the whole
    // program.
    ListColoursRestored restored_;
};

TEST_F(AppearanceOfTheWindows, OwnColoursReachTheTreeAndTheLibraryList) {
    installBook(fixture::sampleBook(2));
    TextAppearance own;
    own.ownColours = true;
    // Text colour first: yellow text on dark blue.
    own.colours = {0xFFFF00, 0x00008B};
    // Turned off, so the desktop's theme cannot take the place of the pair.
    own.followHighContrast = false;
    {
        std::filesystem::create_directories(settingsFile().parent_path());
        IniFile ini(settingsFile().string());
        writeAppearance(ini, ColourScheme::White, own);
    }
    startProgram();
    EXPECT_EQ(windows_->MainForm->ListView1->GetBackgroundColour(), colour(0x00008B));
    EXPECT_EQ(windows_->MainForm->ListView1->GetForegroundColour(), colour(0xFFFF00));
    // Opens the book in the reading window; the tree is checked once chapter 1 is shown.
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
        EXPECT_EQ(form.TreeView1->GetBackgroundColour(), colour(0x00008B));
        EXPECT_EQ(form.TreeView1->GetForegroundColour(), colour(0xFFFF00));
    });
}
