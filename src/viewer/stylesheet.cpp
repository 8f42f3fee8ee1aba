#include "viewer/stylesheet.h"

#include "platform/fileio.h"
#include "search/highlights.h"

#include <algorithm>
#include <cmath>

namespace stylesheet {
namespace {

// The highlight anchors a find wraps round its matches ("hitlink" + n; the
// jump marker is "hitlink" alone) carry colours of their own.
constexpr std::string_view kHighlight = "[id^=\"hitlink\"]:not(#hitlink)";

// The attribute that holds a link's destination while the link is plain text.
constexpr std::string_view kLinkAside = "data-ravelund-href";

}  // namespace

std::string styleSheetText(int zoom, ColourScheme color) {
    const SchemeColours scheme = schemeColours(color);
    std::string css = "body { background-color:";
    css += cssColour(scheme.background);
    css += "; color:";
    css += cssColour(scheme.text);
    css += "; font-size:";
    css += std::to_string(zoom);
    css += "%;} ";
    css += scheme.extraRules;
    return css;
}

namespace {

// A length in hundredths of the text's size.
std::string em(int hundredths) {
    return std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
           std::to_string(hundredths % 100) + "em";
}

struct Faces {
    std::string_view named;    // the faces, in order of preference
    std::string_view generic;  // what stands for them where none is found
    std::string_view code;     // of preformatted text and code, which keep a fixed width
    std::string text() const { return std::string(named) + ", " + std::string(generic); }
};

Faces faces(Typeface typeface) {
    constexpr std::string_view mono = "\"DejaVu Sans Mono\", \"Liberation Mono\", monospace";
    switch (typeface) {
        case Typeface::Serif: return {"\"Liberation Serif\", \"DejaVu Serif\"", "serif", mono};
        case Typeface::Sans: return {"\"DejaVu Sans\", \"Liberation Sans\"", "sans-serif", mono};
        case Typeface::Mono: return {"\"DejaVu Sans Mono\", \"Liberation Mono\"", "monospace", mono};
        case Typeface::OpenDyslexic:
            return {"\"OpenDyslexic\"", "sans-serif", "\"OpenDyslexicMono\", \"DejaVu Sans Mono\", monospace"};
        case Typeface::Book: break;
    }
    return {};
}

std::string appearanceRules(const TextAppearance& a) {
    std::string css;
    if (const Faces f = faces(a.typeface); !f.named.empty()) {
        css += ":where(body, body *) { font-family: " + f.text() + " !important; }\n";
        css += ":where(pre, code, kbd, samp, tt, pre *, code *, kbd *, samp *, tt *) { font-family: " +
               std::string(f.code) + " !important; }\n";
        // A formula needs a face with mathematical layout for what the
        // chosen one lacks (roots, stretched brackets, large operators),
        // before any generic face.
        css += ":where(math, math *) { font-family: " + std::string(f.named) +
               ", \"DejaVu Math TeX Gyre\", math !important; }\n";
    }
    std::string spacing;
    if (a.lineHeight > 0) spacing += " line-height: " + std::to_string(a.lineHeight / 100) + "." +
                                     std::to_string(a.lineHeight / 10 % 10) + " !important;";
    if (a.wordSpacing > 0) spacing += " word-spacing: " + em(a.wordSpacing) + " !important;";
    if (a.letterSpacing > 0) spacing += " letter-spacing: " + em(a.letterSpacing) + " !important;";
    if (!a.justified) spacing += " text-align: start !important; text-align-last: auto !important;";
    if (!spacing.empty()) css += ":where(body, body *) {" + spacing + " }\n";
    std::string body;
    if (a.margins >= 0) {
        const std::string side = std::to_string(a.margins) + "ch !important;";
        body += " margin-left: " + side + " margin-right: " + side +
                " padding-left: 0 !important; padding-right: 0 !important;";
        css += "html { margin-left: 0 !important; margin-right: 0 !important; padding-left: 0 !important;"
               " padding-right: 0 !important; }\n";
    }
    if (a.lineLength > 0) body += " max-width: " + std::to_string(a.lineLength) + "ch !important;";
    if (!body.empty()) css += "body {" + body + " }\n";
    return css;
}

}  // namespace

std::string readerStyleSheet(const ReaderStyle& style) {
    const TextAppearance& a = style.appearance;
    const SchemeColours scheme =
        pageColours(style.color, a.ownColours ? std::optional(a.colours) : std::nullopt, style.highContrast);
    const std::string text = cssColour(scheme.text);
    const std::string highlight(kHighlight);
    // An EPUB switch shows its MathML case, which the view can show, and
    // neither its fallback nor its other cases (a picture of the formula
    // would be heard twice).
    std::string css = "@namespace epub url(http://www.idpf.org/2007/ops);\n";
    const std::string mathCase = "epub|case[required-namespace=\"http://www.w3.org/1998/Math/MathML\"]";
    css += "epub|switch > epub|case:not(" + mathCase + "), epub|switch:has(> " + mathCase +
           ") > epub|default { display: none !important; }\n";
    css += "html, body { background-color: " + cssColour(scheme.background) +
           " !important; background-image: none !important; color: " + text + " !important; }\n";
    css += "body { font-size: 100% !important; }\n";
    // :where() keeps these at no specificity: the rules after them win.
    css += ":where(body :not(img, svg, svg *, video, canvas, object, embed, " + highlight + ")) { color: " + text +
           " !important; background-color: transparent !important; background-image: none !important;"
           " border-color: " + text + " !important; box-shadow: none !important; text-shadow: none !important;"
           " text-decoration-color: currentcolor !important; -webkit-text-fill-color: currentcolor !important;"
           " caret-color: currentcolor !important; }\n";
    // Not ::first-letter: a rule for it gives every element a first letter
    // of its own, and WebKit's find then misplaces its matches.
    css += ":where(body *)::before, :where(body *)::after, :where(body *)::first-line, :where(body *)::marker {"
           " color: inherit !important; background-color: transparent !important;"
           " background-image: none !important; border-color: " + text + " !important; box-shadow: none !important;"
           " text-shadow: none !important; -webkit-text-fill-color: currentcolor !important; }\n";
    // The view keeps a link's destination aside while it is not focused
    // (see htmlview.js.inc): such a link is shown as a link all the same.
    const std::string link = ":is(a:link, a[" + std::string(kLinkAside) + "])";
    css += link + ":not(" + highlight + ") { text-decoration-line: underline !important; cursor: pointer !important; }\n";
    if (scheme.link) css += link + ":not(" + highlight + ") { color: " + cssColour(*scheme.link) + " !important; }\n";
    if (scheme.visitedLink)
        css += "a:visited:not(" + highlight + ") { color: " + cssColour(*scheme.visitedLink) + " !important; }\n";
    css += link + " *, a:visited *, " + highlight + " * { color: inherit !important; }\n";
    // What the recorded voice plays: the page script marks it. The book's
    // own class for it cannot show through the colours above, so the
    // reader's highlight is what shows it, in the scheme's colours.
    css += "[data-ravelund-narrated] { background-color: " + cssColour(scheme.highlight) + " !important; color: " +
           cssColour(scheme.highlightText) + " !important; }\n";
    css += "[data-ravelund-narrated] * { color: inherit !important; }\n";
    css += ":where(body, body *) { max-width: 100% !important; overflow-wrap: anywhere !important;"
           " text-wrap-mode: wrap !important; }\n";
    // The text zoom leaves pictures as they are, and the text of a drawing
    // too: they grow by a zoom of their own, a drawing as a whole.
    if (const long percent = std::lround(textZoom(style.zoom) * 100); percent != 100)
        css += ":where(img, video, canvas, object, embed, svg:not(svg svg)) { zoom: " + std::to_string(percent) +
               "% !important; }\n";
    css += appearanceRules(style.appearance);
    css += highlights::highlightStyleRules(style.color);
    return css;
}

double textZoom(int zoom) { return std::clamp(zoom, 50, 300) / 100.0; }

int changedZoom(int zoom, bool up) {
    if (up) return zoom <= 290 ? zoom + 10 : zoom;
    return zoom >= 60 ? zoom - 10 : zoom;
}

std::string styleSheetPath(std::string_view packageFolder, std::string_view firstSpineHref) {
    return chapterprep::chapterFolder(packageFolder, firstSpineHref) + std::string(chapterprep::kStyleSheetFileName);
}

bool writeStyleSheet(std::string_view packageFolder, const std::vector<std::string>& spineHrefs,
                     int zoom, ColourScheme color, chapterprep::TextEncoding encoding) {
    if (spineHrefs.empty()) return false;
    std::string bytes(chapterprep::byteOrderMark(encoding));
    bytes += chapterprep::encodeAscii(styleSheetText(zoom, color), encoding);
    fileio::writeWholeFileAtomic(fileio::toPath(styleSheetPath(packageFolder, spineHrefs.front())),
                                 bytes);
    return true;
}

}  // namespace stylesheet
