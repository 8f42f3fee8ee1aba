/*
 * Rewrites a book's chapter documents once, so that each declares UTF-8 and links the program's
 * style sheet while keeping its own encoding and byte-order mark. detectEncoding and byteOrderMark
 * split a file into its mark and its body. prepareChapter then rewrites the body through
 * prepareUnits, either as bytes or, for UTF-16, as decoded code units, and re-encodes it behind
 * the same mark. chapterFilePath and chapterFolder turn a spine href into the file to rewrite and
 * the folder whose URL the link names. setUTF8 runs the whole pass, skips it entirely once the
 * marker file exists, and writes that marker at the end.
 */
#include "epub/chapterprep.h"

#include "platform/errortext.h"
#include "platform/fileio.h"
#include "platform/fileurl.h"
#include "platform/textconv.h"

#include <filesystem>

namespace chapterprep {
namespace {

// Copies each char into one Unit, which converts correctly only because every caller passes ASCII
// text: "<head>" becomes the same six letters as code units.
template <class Unit>
std::basic_string<Unit> widen(std::string_view ascii) {
    return std::basic_string<Unit>(ascii.begin(), ascii.end());
}

// The rewrite itself, on bytes (ANSI, UTF-8: every inserted or matched
// character is ASCII, which never occurs inside a UTF-8 sequence) or on
// UTF-16 code units.
template <class Unit>
std::basic_string<Unit> prepareUnits(std::basic_string_view<Unit> in,
                                     const std::basic_string<Unit>& link) {
    const std::basic_string<Unit> crlf = widen<Unit>("\r\n");
    // Line breaks are unified before any search, so the positions found below are positions in the
    // text as it will be written.
    std::basic_string<Unit> out = text::unifyLineBreaks<Unit>(in, crlf);
    const std::basic_string<Unit> headStart = widen<Unit>("<head>");
    const size_t start = out.find(headStart);
    // Only the first "<head>" is used. The meta text goes after it, and the "</head>" search runs
    // on the grown text, so the link lands after the meta text. A missing tag skips only its own
    // insertion.
    if (start != std::basic_string<Unit>::npos)
        out.insert(start + headStart.size(), widen<Unit>(kMetaText));
    const size_t end = out.find(widen<Unit>("</head>"));
    if (end != std::basic_string<Unit>::npos) out.insert(end, link);
    return out;
}

}  // namespace

// Only the leading bytes decide: text with none of the three marks, an empty file included, is
// taken as ANSI.
TextEncoding detectEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return TextEncoding::Utf8;
    if (bytes.starts_with("\xFF\xFE")) return TextEncoding::Utf16LE;
    if (bytes.starts_with("\xFE\xFF")) return TextEncoding::Utf16BE;
    return TextEncoding::Ansi;
}

std::string_view byteOrderMark(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "\xEF\xBB\xBF";
        case TextEncoding::Utf16LE: return "\xFF\xFE";
        case TextEncoding::Utf16BE: return "\xFE\xFF";
        // ANSI leaves the switch and gets the empty mark, so callers can always drop mark.size()
        // leading bytes without a special case.
        case TextEncoding::Ansi: break;
    }
    return "";
}

std::string encodeAscii(std::string_view ascii, TextEncoding encoding) {
    // For ANSI and UTF-8, ASCII text is already its own bytes. Only UTF-16 widens each character
    // to a code unit and writes it in the chosen byte order, so "a" becomes two bytes.
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE)
        return std::string(ascii);
    return text::utf16ToBytes(widen<char16_t>(ascii), encoding == TextEncoding::Utf16BE);
}

std::string linkText(std::string_view folderUrl) {
    std::string link(kLinkStart);
    link += folderUrl;
    link += kStyleSheetFileName;
    link += kLinkEnd;
    return link;
}

std::string prepareChapter(std::string_view fileBytes, std::string_view link,
                           TextEncoding* encoding) {
    const TextEncoding found = detectEncoding(fileBytes);
    if (encoding) *encoding = found;
    const std::string_view mark = byteOrderMark(found);
    // The mark is a prefix by construction, since detectEncoding found it there; for ANSI its size
    // is 0 and the body is the whole file.
    const std::string_view body = fileBytes.substr(mark.size());
    std::string out(mark);
    if (found == TextEncoding::Ansi || found == TextEncoding::Utf8) {
        out += prepareUnits<char>(body, std::string(link));
        return out;
    }
    // The UTF-16 body is decoded in its byte order, rewritten, and encoded back in the same order.
    // The link is widened char by char like the other inserted texts.
    const bool bigEndian = found == TextEncoding::Utf16BE;
    out += text::utf16ToBytes(
        prepareUnits<char16_t>(text::utf16FromBytes(body, bigEndian), widen<char16_t>(link)), bigEndian);
    // A stray last byte is no code unit; it is kept, not dropped.
    if (body.size() % 2 != 0) out.push_back(body.back());
    return out;
}

std::string chapterFilePath(std::string_view packageFolder, std::string_view href) {
    // The fragment is cut before percent-decoding, so an encoded "%23" in a file name becomes a
    // literal '#' in the path rather than a cut.
    const size_t hash = href.find('#');
    if (hash != std::string_view::npos) href = href.substr(0, hash);
    std::string path(packageFolder);
    path += fileurl::percentDecode(href);
    return path;
}

std::string chapterFolder(std::string_view packageFolder, std::string_view href) {
    const std::string path = chapterFilePath(packageFolder, href);
    // Only '/' counts as a separator: package "OEBPS/" with href "text/c1.xhtml" gives
    // "OEBPS/text/".
    const size_t slash = path.rfind('/');
    // Without any separator the chapter lies in the current folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> hrefsInsideBook(std::string_view bookFolder, std::string_view packageFolder,
                                         const std::vector<std::string>& spineHrefs) {
    std::vector<std::string> inside;
    // Each href is resolved exactly as setUTF8 resolves it, so the check covers the very file that
    // would be rewritten.
    for (const std::string& href : spineHrefs)
        if (fileio::isInsideFolder(chapterFilePath(packageFolder, href), std::string(bookFolder)))
            inside.push_back(href);
    return inside;
}

Preparation setUTF8(std::string_view packageFolder, const std::vector<std::string>& spineHrefs,
                    TextEncoding& lastReadEncoding) {
    Preparation result;
    const std::filesystem::path marker =
        fileio::toPath(std::string(packageFolder) + std::string(kMarkerFileName));
    std::error_code ec;
    // When the existence check itself fails, exists gives false and the pass runs.
    if (std::filesystem::exists(marker, ec)) return result;

    for (const std::string& href : spineHrefs) {
        const std::filesystem::path file = fileio::toPath(chapterFilePath(packageFolder, href));
        std::string bytes;
        const Result read = fileio::tryReadWholeFile(file, bytes);
        // A chapter the book lacks has nothing to prepare; the view shows a
        // page of its own for it when it is reached.
        if (read.kind == ResultKind::Missing) continue;
        // Any other read failure is recorded, and that chapter is left untouched while the loop
        // goes on.
        if (!read) {
            result.failures.push_back(failureMessage(read).text);
            continue;
        }
        try {
            const std::string link =
                linkText(fileurl::fileUrlFromPath(chapterFolder(packageFolder, href)));
            // Every chapter read successfully overwrites lastReadEncoding, so after the loop it
            // holds the last one read, or its incoming value when none was read.
            const std::string prepared = prepareChapter(bytes, link, &lastReadEncoding);
            fileio::AtomicFile replacement(file);
            replacement.write(prepared);
            replacement.commitWithoutSync();
        } catch (const fileio::FileError& e) {
            result.failures.push_back(e.what());
        }
    }
    // One sync for the whole book before the marker says it is done: a sync
    // per chapter would make the first opening of a long book slow.
    fileio::syncFileSystem(fileio::toPath(std::string(packageFolder)));
    try {
        // The marker's content is just the mark of lastReadEncoding, so for ANSI it is an empty
        // file.
        fileio::writeWholeFileAtomic(marker, byteOrderMark(lastReadEncoding));
    } catch (const fileio::FileError& e) {
        result.failures.push_back(e.what());
    }
    // Set even when failures were recorded; only the early return leaves it false.
    result.prepared = true;
    return result;
}

}  // namespace chapterprep
