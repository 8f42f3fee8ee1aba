/*
 * Turns a book's counted pages into the bytes of its page file and back, and decides which
 * remembered chapters still apply. writePageFile saves encodePages' bytes. readPageFile reads them
 * back through decodePages, which checks chapter counts, element counts and element spans against
 * the bytes left before building anything. stillValid keeps a chapter only where the layout digest
 * and the chapter file's href, size and time match the present ones. rememberedPages chains these
 * for a closed book, rebuilding the chapter list from the first chapter up to the first one that
 * no longer holds.
 */
#include "viewer/pagecache.h"

#include <algorithm>

#include <sys/stat.h>

#include "epub/chapterprep.h"
#include "platform/binaryio.h"
#include "platform/colours.h"
#include "platform/fileio.h"
#include "platform/textconv.h"

namespace pagecache {
namespace {

// FNV-1a: a change anywhere in the rules changes the digest.
std::uint64_t digest(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Each byte is taken as unsigned, so characters above 127 mix in as 128 to 255 rather than
        // as sign-extended negative values.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The fewest bytes a chapter and an element take in the file: a count that
// the bytes left cannot hold is refused before anything is made for it.
constexpr size_t kLeastChapterBytes = 2 + 8 + 8 + 4 + 4 + 4;
constexpr size_t kElementBytes = 3 * 4;

bool readLayout(binaryio::Reader& in, Layout& layout) {
    std::int64_t rules = 0;
    if (!in.i32(layout.width) || !in.i32(layout.height) || !in.i32(layout.zoom) || !in.i32(layout.color) ||
        !in.i64(rules))
        return false;
    // The digest is stored as a signed 64-bit value; casting back restores the same bits, so a
    // digest above 2^63, stored as a negative number, compares equal again.
    layout.rules = static_cast<std::uint64_t>(rules);
    return layout.width > 0 && layout.height > 0;
}

// Reads one chapter in encodePages' order and refuses it on the first failed read or impossible
// value: a negative height, a size below -1 (the value for a missing file), or more elements than
// twelve bytes each leave room for.
bool readChapter(binaryio::Reader& in, RememberedChapter& chapter) {
    std::u16string href;
    std::int32_t height = 0, count = 0;
    pagination::ChapterText& content = chapter.measured.content;
    if (!in.text(href) || !in.i64(chapter.file.size) || !in.i64(chapter.file.modified) || !in.i32(height) ||
        height < 0 || chapter.file.size < -1 || !in.longText(content.text) || !in.i32(count) || count < 0 ||
        static_cast<size_t>(count) > in.left() / kElementBytes)
        return false;
    chapter.file.href = text::utf16ToUtf8(href);
    chapter.measured.scrollHeight = height;
    const auto length = static_cast<std::int32_t>(content.text.size());
    content.elements.resize(static_cast<size_t>(count));
    // The count check leaves twelve bytes for every element, so these three reads cannot run short
    // and are not checked one by one.
    for (pagination::ElementBox& e : content.elements) {
        in.i32(e.start);
        in.i32(e.end);
        in.i32(e.offsetTop);
        // Each span must lie inside the chapter's text: with 10 code units of text, 4 to 10
        // passes, while 4 to 11 or 6 to 5 refuses the whole file.
        if (e.start < 0 || e.start > e.end || e.end > length) return false;
    }
    return true;
}

}  // namespace

Layout layoutFor(int width, int height, const stylesheet::ReaderStyle& style, std::string_view rules) {
    // The rules made from the whole of the style: a typeface, a spacing or a
    // colour of one's own lays the chapters out anew too.
    return {width, height, style.zoom, schemeNumber(style.color),
            digest(stylesheet::readerStyleSheet(style) + std::string(rules))};
}

// Starts at size -1 and time 0, and these stay when stat fails, so a missing chapter file matches
// only one that was also missing when counted.
ChapterFile chapterFile(std::string_view packageFolder, const std::string& href) {
    ChapterFile file{href};
    struct stat st {};
    if (::stat(chapterprep::chapterFilePath(packageFolder, href).c_str(), &st) == 0) {
        file.size = st.st_size;
        // Seconds and nanoseconds folded into one count: 5 s and 250 ns give 5000000250, so a
        // rewrite within the same second still changes the value.
        file.modified = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    }
    return file;
}

std::string encodePages(const Layout& layout, const std::vector<ChapterFile>& files,
                        const pagination::TMyChapterList& chapters) {
    // A count stopped part way has fewer chapters than files: with 10 spine files and 4 chapters
    // counted, 4 are written and the next reading measures the other 6.
    const size_t count = std::min(files.size(), chapters.items().size());
    std::string out(kHeader);
    binaryio::putI32(out, layout.width);
    binaryio::putI32(out, layout.height);
    binaryio::putI32(out, layout.zoom);
    binaryio::putI32(out, layout.color);
    binaryio::putI64(out, static_cast<std::int64_t>(layout.rules));
    binaryio::putI32(out, static_cast<std::int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const pagination::TMyChapter& chapter = chapters.items()[i];
        binaryio::putText(out, text::utf8ToUtf16(files[i].href));
        binaryio::putI64(out, files[i].size);
        binaryio::putI64(out, files[i].modified);
        binaryio::putI32(out, chapter.scrollHeight);
        binaryio::putLongText(out, chapter.content.text);
        binaryio::putI32(out, static_cast<std::int32_t>(chapter.content.elements.size()));
        for (const pagination::ElementBox& e : chapter.content.elements) {
            binaryio::putI32(out, e.start);
            binaryio::putI32(out, e.end);
            binaryio::putI32(out, e.offsetTop);
        }
    }
    return out;
}

Result decodePages(std::string_view bytes, PageFile& pages) {
    if (bytes.substr(0, kHeader.size()) != kHeader) return {ResultKind::NotAPageFile};
    binaryio::Reader in(bytes.substr(kHeader.size()));
    // Everything is read into found and moved into pages only at the end, so any failure leaves
    // pages as it was.
    PageFile found;
    std::int32_t count = 0;
    // The chapter count is bounded by the fewest bytes a chapter can take, so a damaged count is
    // refused before resize could ask for a huge vector.
    if (!readLayout(in, found.layout) || !in.i32(count) || count < 0 ||
        static_cast<size_t>(count) > in.left() / kLeastChapterBytes)
        return {ResultKind::NotAPageFile};
    found.chapters.resize(static_cast<size_t>(count));
    for (RememberedChapter& chapter : found.chapters)
        if (!readChapter(in, chapter)) return {ResultKind::NotAPageFile};
    // A file is written whole: bytes after its last chapter are no file of ours.
    if (in.left() != 0) return {ResultKind::NotAPageFile};
    pages = std::move(found);
    return {};
}

std::vector<std::optional<pagination::MeasuredChapter>> stillValid(PageFile pages, const Layout& layout,
                                                                   const std::vector<ChapterFile>& files) {
    std::vector<std::optional<pagination::MeasuredChapter>> valid(files.size());
    if (pages.layout != layout) return valid;
    // Spine files beyond the remembered chapters stay empty, and remembered chapters beyond the
    // spine are ignored; a chapter holds only when href, size and time all match.
    for (size_t i = 0; i < valid.size() && i < pages.chapters.size(); ++i)
        if (pages.chapters[i].file == files[i]) valid[i] = std::move(pages.chapters[i].measured);
    return valid;
}

std::string pageFilePath(std::string_view epubFolder) {
    return std::string(epubFolder) + "/" + std::string(kFileName);
}

Result readPageFile(std::string_view epubFolder, PageFile& pages) {
    const std::string path = pageFilePath(epubFolder);
    std::string bytes;
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    if (!decodePages(bytes, pages)) return {ResultKind::NotAPageFile, path};
    return {};
}

void writePageFile(std::string_view epubFolder, const Layout& layout, const std::vector<ChapterFile>& files,
                   const pagination::TMyChapterList& chapters) {
    // The count can always be made again: the file is not forced to disk,
    // which for a long book would hold the reader up; the rename still never
    // leaves half a file.
    fileio::AtomicFile file(fileio::toPath(pageFilePath(epubFolder)));
    file.write(encodePages(layout, files, chapters));
    file.commitWithoutSync();
}

RememberedPages rememberedPages(std::string_view epubFolder, std::string_view packageFolder,
                                const std::vector<std::string>& spineHrefs) {
    RememberedPages remembered;
    PageFile pages;
    if (!readPageFile(epubFolder, pages)) return remembered;
    std::vector<ChapterFile> files;
    for (const std::string& href : spineHrefs) files.push_back(chapterFile(packageFolder, href));
    // The file's layout is compared with itself, so only the chapter files decide what holds, and
    // the page height is the one counted at, whatever the view is now.
    const Layout layout = pages.layout;
    std::vector<std::optional<pagination::MeasuredChapter>> valid = stillValid(std::move(pages), layout, files);
    remembered.pageHeight = layout.height;
    // A chapter's first page depends on every chapter before it.
    for (size_t i = 0; i < valid.size() && valid[i]; ++i)
        pagination::addChapter(remembered.chapters, valid[i]->scrollHeight, layout.height, i + 1 == valid.size(),
                               std::move(valid[i]->content));
    return remembered;
}

}  // namespace pagecache
