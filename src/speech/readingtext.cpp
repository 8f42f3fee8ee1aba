#include "speech/readingtext.h"

#include "platform/json.h"
#include "platform/textconv.h"
#include "speech/sentences.h"

namespace speech {
namespace {

// Silence after each kind of block, in milliseconds: a heading stands
// apart, the cells of a row follow each other closely.
int pauseAfter(BlockKind kind) {
    switch (kind) {
        case BlockKind::Heading: return 600;
        case BlockKind::Paragraph: return 400;
        case BlockKind::Item: return 300;
        case BlockKind::Cell: return 250;
    }
    return 400;
}

// Where a piece's spoken text lies in the text of its block.
struct Stretch {
    size_t begin = 0;  // in the block's text
    size_t length = 0;
    int piece = 0;
    bool whole = false;  // a formula: its points are before and after it
};

// The text of a block as it is spoken, the sentences cut from it.
class BlockText {
public:
    BlockText(const std::vector<PagePiece>& pieces, std::vector<Sentence>& out) : pieces_(pieces), out_(out) {}

    void add(int piece) {
        const PagePiece& p = pieces_[static_cast<size_t>(piece)];
        if (p.kind == PagePiece::Kind::Formula) {
            // Words of their own inside the sentence.
            text_ += u' ';
            stretches_.push_back({text_.size(), 0, piece, true});
            text_ += formulaWords(p);
            stretches_.back().length = text_.size() - stretches_.back().begin;
            text_ += u' ';
            return;
        }
        stretches_.push_back({text_.size(), p.text.size(), piece, false});
        text_ += p.kind == PagePiece::Kind::LineBreak ? std::u16string(u"\n") : p.text;
    }

    // The sentences of the text gathered so far.
    void flush() {
        for (const TextSpan& span : splitSentences(text_)) {
            std::u16string spoken;
            for (size_t i = span.begin; i < span.end; ++i) {
                // Line breaks and the spaces around a formula's words, one space.
                if (!isSpace(text_[i]))
                    spoken += text_[i];
                else if (!spoken.empty() && spoken.back() != u' ')
                    spoken += u' ';
            }
            if (!hasWords(spoken)) continue;
            out_.push_back({text::utf16ToUtf8(spoken), pointAt(span.begin, false), pointAt(span.end, true), 0});
        }
        text_.clear();
        stretches_.clear();
    }

private:
    // The point of a place in the text: a start goes into the stretch from
    // it on, an end into the stretch up to it.
    PiecePoint pointAt(size_t at, bool end) const {
        const Stretch* found = nullptr;
        for (const Stretch& s : stretches_) {
            if (!end && s.begin + s.length > at) {
                found = &s;
                break;
            }
            if (end && s.begin < at) found = &s;
        }
        if (!found) found = end ? &stretches_.front() : &stretches_.back();
        if (found->whole) return {found->piece, end ? 1 : 0};
        const size_t inside = at < found->begin ? 0 : std::min(at - found->begin, found->length);
        return {found->piece, static_cast<int>(inside)};
    }

    const std::vector<PagePiece>& pieces_;
    std::vector<Sentence>& out_;
    std::u16string text_;
    std::vector<Stretch> stretches_;
};

BlockKind blockKindFrom(const std::string& name) {
    if (name == "h") return BlockKind::Heading;
    if (name == "li") return BlockKind::Item;
    if (name == "td") return BlockKind::Cell;
    return BlockKind::Paragraph;
}

std::optional<PiecePoint> pointFrom(const json::Value* value) {
    if (!value || value->kind != json::Value::Kind::Array || value->items.size() != 2) return std::nullopt;
    return PiecePoint{value->items[0].toInt(0), value->items[1].toInt(0)};
}

}  // namespace

std::optional<PageText> pageTextFromJson(const json::Value& answer) {
    const json::Value* pieces = answer.get("pieces");
    if (!pieces || pieces->kind != json::Value::Kind::Array) return std::nullopt;
    PageText page;
    // Each piece: [kind, block, block kind, in a note, text, alttext, formula text].
    for (const json::Value& item : pieces->items) {
        if (item.kind != json::Value::Kind::Array || item.items.size() < 5) return std::nullopt;
        const std::string& kind = item.items[0].string;
        PagePiece piece;
        piece.kind = kind == "b"   ? PagePiece::Kind::LineBreak
                     : kind == "i" ? PagePiece::Kind::Image
                     : kind == "m" ? PagePiece::Kind::Formula
                     : kind == "n" ? PagePiece::Kind::PageNumber
                                   : PagePiece::Kind::Text;
        piece.block = item.items[1].toInt(0);
        piece.blockKind = blockKindFrom(item.items[2].string);
        piece.inNote = item.items[3].boolean;
        const json::Value& text = item.items[4];
        piece.described = text.kind != json::Value::Kind::Null;
        if (piece.kind == PagePiece::Kind::Formula) {
            piece.label = text::utf8ToUtf16(text.string);
            if (item.items.size() > 6) {
                piece.alttext = text::utf8ToUtf16(item.items[5].string);
                piece.text = text::utf8ToUtf16(item.items[6].string);
            }
        } else {
            piece.text = text::utf8ToUtf16(text.string);
        }
        page.pieces.push_back(std::move(piece));
    }
    page.reader = pointFrom(answer.get("reader"));
    page.place = pointFrom(answer.get("place"));
    return page;
}

std::u16string formulaWords(const PagePiece& formula) {
    for (const std::u16string* words : {&formula.label, &formula.alttext, &formula.text})
        if (hasWords(*words)) return *words;
    return formula.text;
}

std::vector<Sentence> sentencesOf(const std::vector<PagePiece>& pieces, const ReadingOptions& options) {
    std::vector<Sentence> out;
    BlockText block(pieces, out);
    size_t blockFirst = 0;  // the first sentence of the block being read
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PagePiece& piece = pieces[i];
        const int index = static_cast<int>(i);
        if (i == 0 || pieces[i - 1].block != piece.block) blockFirst = out.size();
        if (piece.inNote && !options.notes) {
            // Left out whole: the text around it reads on across it.
        } else if (piece.kind == PagePiece::Kind::Image || piece.kind == PagePiece::Kind::PageNumber) {
            std::u16string spoken;
            if (piece.kind == PagePiece::Kind::PageNumber) {
                if (options.pageNumbers && hasWords(piece.text)) spoken = u"Pagina " + piece.text;
            } else if (!piece.described) {
                spoken = u"Immagine senza descrizione";
            } else if (hasWords(piece.text)) {
                spoken = u"Immagine: " + piece.text;
            }
            // A picture that only decorates, or a number not read, leaves
            // the sentence around it whole.
            if (!spoken.empty()) {
                block.flush();
                out.push_back({text::utf16ToUtf8(spoken), {index, 0}, {index, 1}, 0});
            }
        } else {
            block.add(index);
        }
        if (i + 1 == pieces.size() || pieces[i + 1].block != piece.block) {
            block.flush();
            if (out.size() > blockFirst) out.back().pauseAfter = pauseAfter(piece.blockKind);
        }
    }
    return out;
}

size_t sentenceAt(const std::vector<Sentence>& sentences, PiecePoint point) {
    for (size_t i = 0; i < sentences.size(); ++i)
        if (point <= sentences[i].end) return i;
    return sentences.size();
}

std::string escapeForSsml(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto u = static_cast<unsigned char>(c);
        // Nor the two non-characters U+FFFE and U+FFFF.
        if (utf8.substr(i, 2) == "\xEF\xBF" && i + 2 < utf8.size() &&
            (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF')) {
            i += 2;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML allows no control character but tab and the line breaks.
                if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out += c;
        }
    }
    return out;
}

std::string ssmlMessage(std::string_view text, std::string_view mark, int pauseAfter) {
    std::string out = "<speak><mark name=\"" + escapeForSsml(mark) + "\"/>" + escapeForSsml(text);
    if (pauseAfter > 0) out += "<break time=\"" + std::to_string(pauseAfter) + "ms\"/>";
    return out + "</speak>";
}

}  // namespace speech
