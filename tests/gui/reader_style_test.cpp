// The reader's colour scheme and zoom on a book with a style of its own:
// every text of it in the scheme's colours and at the zoom, as the reader
// sees it and as its pages are counted.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "readingwindow.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "viewer/readingposition.h"
#include "viewer/stylesheet.h"

namespace {

// Like a real book's: white boxes behind headings and lists, dark grey
// text, coloured links, sizes in pixels and points, shadows, rules marked
// important, a box wider than the view, preformatted and unbroken lines.
const char kBookStyle[] =
    "body { color: #444444; background-color: #F4F4F4; font-family: sans-serif; font-size: 14px; }\n"
    "h1 { background-color: #FFFFFF; border: 3px solid #FFFFFF; box-shadow: 0 2px 6px #888888;"
    " font-size: 26px; line-height: 32px; }\n"
    "h2 { color: #333333; background: #FFFFFF; font-size: 18pt; }\n"
    "ul, ol { background-color: #FFFFFF; padding: 8px 30px; }\n"
    "li { font-size: 13px; }\n"
    "a { color: #2266AA; text-decoration: none; }\n"
    "p.nota { color: #777777 !important; background-color: #FFFFEE !important; font-size: 9pt; }\n"
    "span.evidenza { color: #CC0000; background-color: #FFEEEE; text-shadow: 1px 1px 2px #FF0000; }\n"
    "em { font-size: 1.2em; }\n"
    ".piccolo { font-size: x-small; }\n"
    "div.riquadro { width: 1600px; background-color: #FFFFFF; }\n"
    "pre { font-size: 12px; background-color: #EEEEEE; white-space: pre; }\n"
    "td { font-size: 11px; background-color: #DDDDDD; border: 1px solid #000000; }\n"
    "img.figura { background-color: #FFFFFF; }\n";

std::string chapterBody(int n) {
    const std::string number = std::to_string(n);
    std::string body = "<h1 id=\"inizio\">Capitolo " + number + "</h1>\n"
                       "<ul><li><a href=\"cap1.xhtml\">Capitolo 1</a></li>"
                       "<li><a href=\"cap2.xhtml#p1\"><span class=\"evidenza\">Capitolo</span> 2</a></li></ul>\n"
                       "<h2>Introduzione al capitolo " + number + "</h2>\n"
                       "<p id=\"p1\">Testo normale con <em>enfasi</em> e <span class=\"evidenza\">evidenza</span>.</p>\n"
                       "<p class=\"nota\">Una nota in grigio su un riquadro chiaro.</p>\n"
                       "<p style=\"color: #BBBBBB; background-color: #FFFFFF\">Colori scritti nell'elemento.</p>\n"
                       "<div class=\"riquadro\"><p>Un riquadro pi\xC3\xB9 largo della vista, il cui testo va a capo "
                       "dentro la vista a ogni ingrandimento.</p></div>\n"
                       "<pre>una riga di codice che non finisce mai, una riga di codice che non finisce mai, "
                       "una riga di codice che non finisce mai</pre>\n"
                       "<p>https://esempio.it/un/indirizzo/lunghissimo/senza/spazi/che/non/si/puo/spezzare/"
                       "da/nessuna/parte/della/riga</p>\n"
                       "<p style=\"white-space: nowrap\">Una riga che il libro non vuole spezzata, ma che a "
                       "trecento per cento non entra nella vista.</p>\n"
                       "<p class=\"piccolo\">Testo piccolo.</p>\n"
                       "<table><tr><td>Cella uno</td><td>Cella due</td></tr></table>\n"
                       "<p><img class=\"figura\" alt=\"Figura\" src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAA"
                       "AAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==\"/></p>\n";
    for (int i = 1; i <= 12; ++i)
        body += "<p>Paragrafo " + std::to_string(i) + " del capitolo " + number +
                ", abbastanza lungo da occupare pi\xC3\xB9 di una riga quando il testo \xC3\xA8 ingrandito.</p>\n";
    return body;
}

fixture::Book styledBook() {
    fixture::Book book;
    book.styleSheet = kBookStyle;
    for (int n = 1; n <= 2; ++n)
        book.chapters.push_back({"Text/cap" + std::to_string(n) + ".xhtml", "Capitolo " + std::to_string(n),
                                 chapterBody(n)});
    return book;
}

// Every rendered element with text of its own: its computed colour and font
// size, and the background painted behind it (its own or its nearest
// ancestor's that is not transparent). Elements are numbered in document
// order without the ones the program adds (key -1), so that the numbers
// stay the same when the chapter is loaded again.
const char kProbe[] = R"js((function () {
    function painted(c) { return c !== 'transparent' && !/^rgba\(.*,\s*0\)$/.test(c); }
    var all = [document.body].concat(Array.prototype.slice.call(document.body.getElementsByTagName('*')));
    var texts = [], n = 0;
    all.forEach(function (e) {
        var ours = e.id.indexOf('hitlink') === 0 || e.id.indexOf('ravelund-') === 0 || e.localName === 'ravelund-line';
        var key = ours ? -1 : n++;
        var hasText = false;
        for (var c = e.firstChild; c; c = c.nextSibling)
            if (c.nodeType === 3 && /\S/.test(c.data)) hasText = true;
        if (!hasText || e.getClientRects().length === 0) return;
        var behind = 'none';
        for (var a = e; a; a = a.parentElement) {
            var b = getComputedStyle(a).backgroundColor;
            if (painted(b)) { behind = b; break; }
        }
        var style = getComputedStyle(e);
        // A link keeps its destination aside while it has not the focus.
        var link = !!e.closest('a[href], a[data-ravelund-href]');
        texts.push({ key: key, link: link, color: style.color, behind: behind,
                     size: parseFloat(style.fontSize), text: e.textContent.trim().slice(0, 40) });
    });
    var image = document.querySelector('img.figura');
    return JSON.stringify({ texts: texts, width: document.documentElement.scrollWidth,
                            viewWidth: document.documentElement.clientWidth,
                            image: image ? getComputedStyle(image).backgroundColor : '' });
})())js";

struct Text {
    int key = -1;
    bool link = false;
    std::string color, behind, text;
    double size = 0;
};

struct Probe {
    std::vector<Text> texts;
    int width = 0, viewWidth = 0;
    std::string image;
};

Probe probe(TShowBookForm& form) {
    Probe result;
    const std::optional<json::Value> answer = json::parse(form.EmbeddedWB1->runScript(kProbe).value_or(""));
    if (!answer) {
        ADD_FAILURE() << "the probe gave no answer";
        return result;
    }
    for (const json::Value& item : answer->get("texts")->items)
        result.texts.push_back({item.get("key")->toInt(-1), item.get("link")->boolean, item.get("color")->string,
                                item.get("behind")->string, item.get("text")->string, item.get("size")->number});
    result.width = answer->get("width")->toInt(0);
    result.viewWidth = answer->get("viewWidth")->toInt(0);
    result.image = answer->get("image")->string;
    return result;
}

struct Scheme {
    ColourScheme color;
    std::string page;  // computed background of every text
    std::string text;  // computed colour of every text
    std::string link;  // of every text in a link
};

void expectSchemeColours(const Probe& p, const Scheme& scheme) {
    ASSERT_FALSE(p.texts.empty());
    std::string wrong;
    for (const Text& t : p.texts) {
        const double ratio = gui::contrast(t.color, t.behind);
        if (t.behind != scheme.page || t.color != (t.link ? scheme.link : scheme.text) || ratio < 7.0)
            wrong += "\n\"" + t.text + "\": " + t.color + " on " + t.behind + ", " + std::to_string(ratio) + " to 1";
    }
    EXPECT_EQ(wrong, "");
    // Images keep their own look.
    EXPECT_EQ(p.image, "rgb(255, 255, 255)");
}

// Sizes of the book's texts by key.
std::map<int, double> sizes(const Probe& p) {
    std::map<int, double> out;
    for (const Text& t : p.texts)
        if (t.key >= 0) out[t.key] = t.size;
    return out;
}

void expectZoomed(const std::map<int, double>& atHundred, const Probe& p, double factor) {
    const std::map<int, double> now = sizes(p);
    ASSERT_EQ(now.size(), atHundred.size());
    for (const auto& [key, size] : atHundred) {
        ASSERT_TRUE(now.contains(key)) << key;
        EXPECT_NEAR(now.at(key), size * factor, 1.0) << "element " << key << " at " << size << "px";
    }
}

class ReaderStyle : public gui::ReadingWindowTest {
protected:
    static bool paginated(TShowBookForm& form) {
        return gui::waitFor([&] { return form.paginated() && !form.EmbeddedWB1->Busy(); }, std::chrono::seconds(40));
    }
    // The zoom one "Aumenta font" above `from`, its chapter reloaded and its
    // pages counted again.
    void zoomTo(TShowBookForm& form, int from) {
        ReaderSettings& settings = windows_->settings;
        settings.zoom = from;
        gui::pressKey(form.EmbeddedWB1, WXK_F12);
        ASSERT_TRUE(gui::waitFor([&] { return settings.zoom == from + 10; }));
        ASSERT_TRUE(paginated(form));
    }
};

}  // namespace

TEST_F(ReaderStyle, EverySchemeAndZoomReachEveryTextOfABookWithAStyleOfItsOwn) {
    installBook(styledBook());
    const Scheme schemes[] = {
        {ColourScheme::White, "rgb(255, 255, 255)", "rgb(0, 0, 0)", "rgb(0, 0, 0)"},
        {ColourScheme::Black, "rgb(0, 0, 0)", "rgb(255, 255, 255)", "rgb(255, 255, 0)"},
        {ColourScheme::Sepia, "rgb(251, 240, 217)", "rgb(0, 0, 0)", "rgb(0, 0, 0)"},
    };
    startProgram();
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE("scheme " + std::to_string(schemeNumber(scheme.color)));
        ReaderSettings& settings = windows_->settings;
        settings.color = scheme.color;
        settings.zoom = 100;
        // Every scheme starts at the first chapter, not where the last left.
        std::filesystem::remove(readingposition::readingPositionPath(bookFolder().string()));
        read([&](TShowBookForm& form) {
            ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 1); }));
            ASSERT_TRUE(paginated(form));
            // The table of contents keeps the scheme's colours too.
            const std::string tree = form.TreeView1->GetBackgroundColour().GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
            EXPECT_EQ(tree, scheme.page);
            const Probe atHundred = probe(form);
            expectSchemeColours(atHundred, scheme);
            EXPECT_LE(atHundred.width, atHundred.viewWidth);
            // The highlight of a find keeps its own colours in every scheme.
            ASSERT_GT(form.EmbeddedWB1->markMatches("evidenza"), 0);
            EXPECT_EQ(script(form, "var s = getComputedStyle(document.getElementById('hitlink1'));"
                                   " s.color + ' on ' + s.backgroundColor"),
                      "rgb(128, 0, 0) on rgb(128, 255, 128)");

            zoomTo(form, 140);
            const Probe at150 = probe(form);
            expectSchemeColours(at150, scheme);
            expectZoomed(sizes(atHundred), at150, 1.5);

            zoomTo(form, 290);
            const Probe at300 = probe(form);
            expectSchemeColours(at300, scheme);
            expectZoomed(sizes(atHundred), at300, 3.0);
            EXPECT_LE(at300.width, at300.viewWidth);

            // The next chapter the same; its pages, counted in the measuring
            // process, are as high as the reader sees it.
            gui::pressKey(form.EmbeddedWB1, WXK_F7);
            ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, 2); }));
            const Probe next = probe(form);
            expectSchemeColours(next, scheme);
            EXPECT_LE(next.width, next.viewWidth);
            EXPECT_EQ(documentHeight(form), form.pages.MyChapterList.Get(1).totalSize);
            EXPECT_GT(form.pages.MyChapterList.Get(1).totalSize, 2 * form.pageHeight());
        });
        // The book's style sheet file stays as it always was.
        EXPECT_EQ(fileio::readWholeFile(packageFolder() / "Text" / "ravelund.css"),
                  stylesheet::styleSheetText(300, scheme.color));
    }
}
