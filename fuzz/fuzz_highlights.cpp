// The highlights-file reader on arbitrary highlightfile.bin bytes, from
// memory and from a book folder; and the highlights read found again in a
// chapter's text built from the rest of the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "platform/textconv.h"
#include "search/highlights.h"

namespace {

using fuzzsupport::check;

// Highlights compared bit for bit: a time read back as NaN is still the same.
bool same(const highlights::THighlightList& a, const highlights::THighlightList& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        highlights::THighlight x = a.Get(i);
        highlights::THighlight y = b.Get(i);
        if (std::memcmp(&x.time, &y.time, sizeof x.time) != 0) return false;
        x.time = y.time = 0;
        if (!(x == y)) return false;
    }
    return true;
}

// A chapter's text: "[" opens an element and "]" closes the innermost open
// one (both left out of the text), every third element unlisted for pages.
highlights::PageText pageOf(std::string_view markup) {
    highlights::PageText page;
    std::vector<size_t> open;
    int listed = 0;
    std::string text;
    for (const char c : markup) {
        if (c == '[') {
            open.push_back(page.elements.size());
            const int at = static_cast<int>(text::utf8ToUtf16(text).size());
            page.elements.push_back({at, at, page.elements.size() % 3 == 2 ? -1 : listed++});
        } else if (c == ']' && !open.empty()) {
            page.elements[open.back()].end = static_cast<int>(text::utf8ToUtf16(text).size());
            open.pop_back();
        } else {
            text += c;
        }
    }
    page.text = text::utf8ToUtf16(text);
    for (const size_t e : open) page.elements[e].end = static_cast<int>(page.text.size());
    return page;
}

// The anchor names its own text in the page, and holds as it is. The time
// is left out: one read back as NaN equals nothing.
void checkFound(const highlights::PageText& page, highlights::THighlight h) {
    h.time = 0;
    check(h.textStart >= 0 && static_cast<size_t>(h.textStart) + h.text.size() <= page.text.size());
    check(page.text.compare(static_cast<size_t>(h.textStart), h.text.size(), h.text) == 0);
    const highlights::THighlight before = h;
    check(highlights::findAgain(page, h) == highlights::Fit::Same && h == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts =
        fuzzsupport::splitInput(std::string_view(reinterpret_cast<const char*>(data), size), 2);
    const std::string_view bytes = parts[0];
    highlights::THighlightList decoded;
    const Result decoding = highlights::decodeHighlights(bytes, decoded);
    check(decoding || (decoding.kind == ResultKind::NotAHighlightFile && decoded.Empty()));
    if (decoding) {
        // What was read writes back to a file that reads the same.
        const std::string again = highlights::encodeHighlights(decoded);
        highlights::THighlightList reread;
        check(highlights::decodeHighlights(again, reread) && same(reread, decoded));
        check(again.size() <= bytes.size() || decoded.Count() == 0);
    }

    const std::string path = highlights::highlightFilePath(fuzzsupport::scratchFolder().string());
    fuzzsupport::writeFile(path, bytes);
    highlights::THighlightList list;
    const Result read = highlights::readHighlightFile(path, list);
    check(read.kind == decoding.kind);
    check(same(list, decoded));

    // Every highlight read is found in the chapter as it is, or lost; every
    // range of the text highlighted is found where it was made.
    const highlights::PageText page = pageOf(parts[1]);
    for (highlights::THighlight h : decoded) {
        if (highlights::findAgain(page, h) != highlights::Fit::Lost) checkFound(page, h);
        highlights::rowText(h.note, 7);
    }
    const int length = static_cast<int>(page.text.size());
    for (int start = 0; start < length && start < 64; start += 5)
        for (const int end : {start + 1, start + 9, length}) {
            const std::optional<highlights::THighlight> made = highlights::highlightOf(page, 0, start, end);
            if (made) checkFound(page, *made);
        }
    return 0;
}
