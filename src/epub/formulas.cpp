#include "epub/formulas.h"

#include "epub/chapterprep.h"
#include "epub/xmlscanner.h"
#include "platform/errortext.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "platform/textconv.h"

namespace formulas {
namespace {

bool isNameChar(char c) {
    return c != '>' && c != '/' && !epub::isXmlSpace(c) && c != '<' && c != '=' && c != '"' && c != '\'';
}

bool isFormulaName(std::string_view name) {
    return name == "math" || (name.size() > 5 && name.ends_with(":math"));
}

// The position just past the ">" closing the tag that begins at `at`, quoted
// values skipped; the text's end without one.
size_t tagEnd(std::string_view text, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return text.size();
}

// Past a construct whose content is not markup, from its opening at `at`.
size_t skipUntil(std::string_view text, size_t at, std::string_view close) {
    const size_t found = text.find(close, at);
    return found == std::string_view::npos ? text.size() : found + close.size();
}

struct Tag {
    size_t start = 0;
    size_t end = 0;  // past its ">"
    bool closing = false;
    bool empty = false;
    std::string_view name;
};

// The next element tag at or after `from`; none (start == text's size) at
// the end.
Tag nextTag(std::string_view text, size_t from) {
    size_t at = from;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = skipUntil(text, at + 4, "-->");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            at = skipUntil(text, at + 9, "]]>");
            continue;
        }
        if (rest.starts_with("<?")) {
            at = skipUntil(text, at + 2, "?>");
            continue;
        }
        if (rest.starts_with("<!")) {
            at = tagEnd(text, at);
            continue;
        }
        Tag tag;
        tag.start = at;
        size_t name = at + 1;
        if (name < text.size() && text[name] == '/') {
            tag.closing = true;
            ++name;
        }
        size_t nameEnd = name;
        while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
        if (nameEnd == name) {
            ++at;
            continue;
        }
        tag.name = text.substr(name, nameEnd - name);
        tag.end = tagEnd(text, at);
        tag.empty = !tag.closing && tag.end >= 2 && text[tag.end - 1] == '>' && text[tag.end - 2] == '/';
        return tag;
    }
    return Tag{text.size(), text.size(), false, false, {}};
}

// The element's markup with the prefix of the formula's own name taken off
// every element name that carries it: the engine knows MathML by its names.
std::string withoutPrefix(std::string_view markup, std::string_view prefix) {
    if (prefix.empty()) return std::string(markup);
    std::string out;
    out.reserve(markup.size());
    const std::string open = "<" + std::string(prefix) + ":";
    const std::string close = "</" + std::string(prefix) + ":";
    for (size_t i = 0; i < markup.size();) {
        if (markup.compare(i, close.size(), close) == 0) {
            out += "</";
            i += close.size();
        } else if (markup.compare(i, open.size(), open) == 0) {
            out += '<';
            i += open.size();
        } else {
            out += markup[i++];
        }
    }
    return out;
}

// The parts of a piece of markup as the tolerant scanner reads them, its
// texts taken as UTF-8.
template <class Visit>
void scanParts(std::string_view markup, Visit visit) {
    epub::TXmlParser parser;
    parser.SetCurEncoding("UTF-8");
    parser.LoadFromBuffer(markup);
    parser.StartScan();
    while (parser.Scan())
        if (!visit(parser)) return;
}

// A formula's text with no white space at all: the same however the
// document shown lays its tokens out.
std::string compactText(std::string_view mathml) {
    std::string text;
    for (const char c : tokenText(mathml))
        if (!epub::isXmlSpace(c)) text += c;
    return text;
}

Labelled labelText(std::string_view text, const Speaker& speaker) {
    Labelled result;
    const std::vector<Formula> found = findFormulas(text);
    size_t copied = 0;
    for (const Formula& formula : found) {
        Given& given = result.given.emplace_back(Given{{}, compactText(formula.mathml)});
        // A label of the book's own is the formula's accessible name already,
        // and a second one would make the chapter ill-formed: the name
        // anywhere in the start tag counts, however the tag reads.
        if (formula.startTag.find("aria-label") != std::string::npos) continue;
        std::string words = bookWords(formula.startTag);
        if (words.empty() && speaker) {
            const std::optional<std::string> spoken = speaker(formula.mathml);
            words = spoken ? *spoken : tokenText(formula.mathml);
        }
        if (words.empty()) continue;
        given.words = words;
        // Before the ">" or "/>" that closes the start tag.
        size_t insertAt = formula.startTagEnd;
        if (insertAt > formula.start && text[insertAt - 1] == '/') --insertAt;
        result.bytes.append(text.substr(copied, insertAt - copied));
        result.bytes += " aria-label=\"" + text::escapedMarkup(words) + "\"";
        copied = insertAt;
        ++result.labelled;
    }
    result.bytes.append(text.substr(copied));
    return result;
}

}  // namespace

std::vector<Formula> findFormulas(std::string_view text) {
    std::vector<Formula> found;
    size_t at = 0;
    while (at < text.size()) {
        const Tag tag = nextTag(text, at);
        if (tag.start >= text.size()) break;
        at = tag.end > tag.start ? tag.end : tag.start + 1;
        if (tag.closing || !isFormulaName(tag.name) || text[tag.end - 1] != '>') continue;
        // A quote left open runs over markup: no tag a browser would read as
        // one, and no place for a label.
        if (text.substr(tag.start + 1, tag.end - tag.start - 1).find('<') != std::string_view::npos) continue;
        Formula formula;
        formula.start = tag.start;
        formula.startTagEnd = tag.end - 1;
        formula.startTag = std::string(text.substr(tag.start, tag.end - tag.start));
        formula.end = tag.end;
        if (!tag.empty) {
            // Up to the end tag of the same name, nested ones counted.
            int depth = 1;
            size_t inner = tag.end;
            formula.end = text.size();
            while (inner < text.size()) {
                const Tag next = nextTag(text, inner);
                if (next.start >= text.size()) break;
                inner = next.end > next.start ? next.end : next.start + 1;
                if (next.name != tag.name || next.empty) continue;
                depth += next.closing ? -1 : 1;
                if (depth == 0) {
                    formula.end = next.end;
                    break;
                }
            }
        }
        const size_t colon = tag.name.find(':');
        const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : tag.name.substr(0, colon);
        formula.mathml = withoutPrefix(text.substr(formula.start, formula.end - formula.start), prefix);
        at = formula.end;
        found.push_back(std::move(formula));
    }
    return found;
}

std::string bookWords(std::string_view startTag) {
    std::string words;
    scanParts(startTag, [&](const epub::TXmlParser& p) {
        if (p.CurPartType() != epub::ptStartTag && p.CurPartType() != epub::ptEmptyTag) return true;
        words = epub::collapseWhitespace(p.CurAttr().Value("aria-label"));
        if (words.empty()) words = epub::collapseWhitespace(p.CurAttr().Value("alttext"));
        return false;
    });
    return words;
}

std::string tokenText(std::string_view mathml) {
    std::string text;
    scanParts(mathml, [&](const epub::TXmlParser& p) {
        if (p.CurPartType() == epub::ptContent || p.CurPartType() == epub::ptCData) {
            const std::string token = epub::collapseWhitespace(p.CurContent());
            if (!token.empty()) text += (text.empty() ? "" : " ") + token;
        }
        return true;
    });
    return text;
}

Labelled labelFormulas(std::string_view fileBytes, const Speaker& speaker) {
    using chapterprep::TextEncoding;
    const TextEncoding encoding = chapterprep::detectEncoding(fileBytes);
    const std::string_view mark = chapterprep::byteOrderMark(encoding);
    const std::string_view body = fileBytes.substr(mark.size());
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE) {
        Labelled result = labelText(body, speaker);
        result.bytes.insert(0, mark);
        return result;
    }
    const bool bigEndian = encoding == TextEncoding::Utf16BE;
    const std::u16string units = text::utf16FromBytes(body, bigEndian);
    const std::string utf8 = text::utf16ToUtf8(units);
    // Labels go in through UTF-8: a chapter whose UTF-16 would not come back
    // the same (a lone surrogate) is left as it is.
    const bool faithful = text::utf8ToUtf16(utf8) == units;
    Labelled result = labelText(utf8, faithful ? speaker : Speaker());
    if (!faithful) {
        result.labelled = 0;
        for (Given& given : result.given) given.words.clear();
    }
    if (result.labelled == 0) {
        result.bytes = std::string(fileBytes);
        return result;
    }
    result.bytes = std::string(mark) + text::utf16ToBytes(text::utf8ToUtf16(result.bytes), bigEndian);
    // A stray last byte is no code unit; it is kept, not dropped.
    if (body.size() % 2 != 0) result.bytes.push_back(body.back());
    return result;
}

std::vector<Given> labelChapterFile(const std::filesystem::path& file, const Speaker& speaker) {
    std::string bytes;
    const Result read = fileio::tryReadWholeFile(file, bytes);
    if (read.kind == ResultKind::Missing) return {};
    if (!read) throw fileio::FileError(failureMessage(read).text);
    Labelled labelled = labelFormulas(bytes, speaker);
    if (labelled.labelled > 0) fileio::writeWholeFileAtomic(file, labelled.bytes);
    return std::move(labelled.given);
}

std::string givenToJson(const std::vector<Given>& given) {
    std::string out = "[";
    for (const Given& formula : given) {
        if (out.size() > 1) out += ',';
        out += "[" + json::quote(formula.words) + "," + json::quote(formula.text) + "]";
    }
    return out + "]";
}

std::optional<std::vector<Given>> givenFromJson(std::string_view text) {
    const std::optional<json::Value> value = json::parse(text);
    if (!value || value->kind != json::Value::Kind::Array) return std::nullopt;
    std::vector<Given> given;
    for (const json::Value& item : value->items) {
        if (item.kind != json::Value::Kind::Array || item.items.size() != 2 ||
            item.items[0].kind != json::Value::Kind::String || item.items[1].kind != json::Value::Kind::String)
            return std::nullopt;
        given.push_back(Given{item.items[0].string, item.items[1].string});
    }
    return given;
}

}  // namespace formulas
