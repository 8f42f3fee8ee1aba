/*
 * Reads and writes the listening place file, and keeps, for the open book, where listening stopped
 * together with the caret it left there, so that listening goes on from that place only while the
 * caret has not moved. KeptPlace::openBook loads the file, landed records the caret of the first
 * landing when it is in the kept chapter, keep stores a new place and rewrites the file, resumable
 * compares the carets, and closeBook removes the file once the reader has moved away. openBook
 * must come before landed for the first landing to count.
 */
#include "speech/listeningplace.h"

#include <filesystem>

#include "platform/binaryio.h"
#include "platform/fileio.h"
#include "platform/textconv.h"

namespace speech {

std::string encodeListeningPlace(const ListeningPlace& place) {
    std::string out(kListeningPlaceHeader);
    binaryio::putI32(out, place.spine);
    binaryio::putI32(out, place.element);
    binaryio::putI32(out, place.character);
    binaryio::putText(out, text::utf8ToUtf16(place.id));
    return out;
}

Result decodeListeningPlace(std::string_view bytes, ListeningPlace& place) {
    // Input shorter than the header yields a shorter substr, which then differs from the header
    // and is refused.
    if (bytes.substr(0, kListeningPlaceHeader.size()) != kListeningPlaceHeader) return {ResultKind::NotAListeningPlace};
    binaryio::Reader in(bytes.substr(kListeningPlaceHeader.size()));
    // The fields go into a local copy so that `place` stays as it was on every failure.
    ListeningPlace read;
    std::u16string id;
    // left() != 0 refuses trailing bytes: the header's 8 bytes, three 4-byte indices and the text
    // must make up the whole input.
    if (!in.i32(read.spine) || !in.i32(read.element) || !in.i32(read.character) || !in.text(id) || in.left() != 0 ||
        read.spine < 0 || read.element < 0 || read.character < 0)
        return {ResultKind::NotAListeningPlace};
    read.id = text::utf16ToUtf8(id);
    place = std::move(read);
    return {};
}

std::string listeningPlacePath(std::string_view bookFolder) {
    return std::string(bookFolder) + "/" + std::string(kListeningPlaceFileName);
}

Result readListeningPlace(std::string_view bookFolder, int spineCount, ListeningPlace& place) {
    const std::string path = listeningPlacePath(bookFolder);
    std::string bytes;
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    ListeningPlace found;
    // A place whose spine is at or past spineCount is refused too: in a book of 10 chapters, spine
    // 10 fails.
    if (!decodeListeningPlace(bytes, found) || found.spine >= spineCount) return {ResultKind::NotAListeningPlace, path};
    place = std::move(found);
    return {};
}

void writeListeningPlace(std::string_view bookFolder, const ListeningPlace& place) {
    fileio::writeWholeFileAtomic(fileio::toPath(listeningPlacePath(bookFolder)), encodeListeningPlace(place));
}

void KeptPlace::openBook(const std::string& bookFolder, int spineCount) {
    bookFolder_ = bookFolder;
    kept_.reset();
    caretWhenKept_.reset();
    ListeningPlace place;
    // A missing or refused file leaves kept_ empty, so listening starts where the reader is.
    if (readListeningPlace(bookFolder_, spineCount, place)) kept_ = std::move(place);
    firstLanding_ = true;
}

void KeptPlace::landed(int spine, Caret caret) {
    if (!firstLanding_) return;
    firstLanding_ = false;
    // Only the first landing counts; in another chapter it leaves caretWhenKept_ empty, so
    // resumable gives nothing.
    if (kept_ && kept_->spine == spine) caretWhenKept_ = caret;
}

void KeptPlace::keep(const ListeningPlace& place, Caret caret) {
    kept_ = place;
    caretWhenKept_ = caret;
    // Cleared so that a first landing still to come does not replace the caret just stored.
    firstLanding_ = false;
    writeListeningPlace(bookFolder_, place);
}

std::optional<ListeningPlace> KeptPlace::resumable(int spine, Caret caret) const {
    if (!kept_ || spine < 0 || kept_->spine != spine || !caretWhenKept_ || caret != caretWhenKept_) return std::nullopt;
    return kept_;
}

void KeptPlace::closeBook(Caret caret) {
    // A failed removal is ignored through ec.
    if (kept_ && (!caretWhenKept_ || caret != caretWhenKept_)) {
        std::error_code ec;
        std::filesystem::remove(fileio::toPath(listeningPlacePath(bookFolder_)), ec);
    }
    kept_.reset();
    caretWhenKept_.reset();
    bookFolder_.clear();
}

}  // namespace speech
