/*
 * Converts a note list to and from the bytes of notefile.bin, reads and writes that file, orders
 * notes by their place in the book and finds a note's page. encodeNotes and decodeNotes go through
 * the fields in the same order with the binaryio helpers. A change to one of them needs the same
 * change in the other.
 */
#include "search/notes.h"

#include <algorithm>
#include <tuple>

#include "platform/binaryio.h"
#include "platform/fileio.h"

namespace notes {
namespace {

// std::tie compares chapter, then element, then character. For example, (2,5,0) comes before
// (2,5,7), and that comes before (3,0,0).
auto place(const TNote& n) { return std::tie(n.spIndex, n.element, n.character); }

}  // namespace

std::string encodeNotes(const TNoteList& list) {
    std::string out(kHeader);
    // The count field holds 16 bits, so notes after the 65535th are not written.
    const size_t n = std::min<size_t>(list.items().size(), 0xFFFF);
    binaryio::putU16(out, static_cast<std::uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const TNote& note = list.items()[i];
        binaryio::putText(out, note.text);
        binaryio::putI32(out, note.spIndex);
        binaryio::putI32(out, note.element);
        binaryio::putI32(out, note.character);
        binaryio::putI32(out, note.measuredElement);
        binaryio::putF64(out, note.time);
    }
    return out;
}

Result decodeNotes(std::string_view bytes, TNoteList& list) {
    list.Clear();
    // Input shorter than the header fails too, because substr then returns fewer bytes.
    if (bytes.substr(0, kHeader.size()) != kHeader) return {ResultKind::NotANoteFile};
    binaryio::Reader in(bytes.substr(kHeader.size()));
    std::uint16_t count = 0;
    // A file that ends right after the header gives an empty list and success.
    if (!in.u16(count)) return {};
    for (std::uint16_t i = 0; i < count; ++i) {
        TNote note;
        // A note cut off midway keeps nothing of itself. The loop stops, the notes before it stay,
        // and the result is still success.
        if (!in.text(note.text) || !in.i32(note.spIndex) || !in.i32(note.element) || !in.i32(note.character) ||
            !in.i32(note.measuredElement) || !in.f64(note.time))
            break;
        list.Add(std::move(note));
    }
    return {};
}

std::string noteFilePath(std::string_view epubFolder) { return std::string(epubFolder) + "/" + std::string(kFileName); }

Result readNoteFile(const std::string& path, TNoteList& list) {
    list.Clear();
    std::string bytes;
    // A failure to read the file is returned as the file layer gave it.
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    Result decoded = decodeNotes(bytes, list);
    // A decoding failure gets the path as its subject.
    if (!decoded) decoded.subject = path;
    return decoded;
}

void writeNoteFile(const TNoteList& list, const std::string& path) {
    fileio::writeWholeFileAtomic(fileio::toPath(path), encodeNotes(list));
}

void sortInBookOrder(TNoteList& list) {
    // The sort is stable, so notes at one place keep the order the list had.
    std::stable_sort(list.items().begin(), list.items().end(),
                     [](const TNote& a, const TNote& b) { return place(a) < place(b); });
}

std::optional<int> notePage(const pagination::TMyChapterList& chapters, const TNote& note, int pageHeight) {
    // Only the chapter and measuredElement decide the page; element and character are not used.
    return pagination::elementPage(chapters, note.spIndex, note.measuredElement, pageHeight);
}

}  // namespace notes
