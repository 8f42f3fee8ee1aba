// Unpacking of a ZIP archive (an EPUB book) into a folder, on libzip.
// Works unattended: it asks nothing, shows nothing, prints nothing; every
// outcome comes back as a Result the caller turns into its own message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

struct zip;

namespace zipextract {

// An archive whose entries together declare more is refused: a small
// hostile file must not be able to fill the disk.
inline constexpr std::uint64_t kMaxTotalSize = std::uint64_t{4} << 30;

// Where an entry goes below the base folder. Both "/" and "\" separate folder
// levels (archives made on Windows sometimes store "\"); "." segments and
// empty segments inside the path are dropped. `safe` is false for absolute
// paths (a leading separator), drive letters ("C:"), any ".." segment, and a
// file entry that names no file at all.
struct EntryPath {
    bool safe = false;
    bool folder = false;                // the name ends with a separator
    std::vector<std::string> segments;  // folder levels, then the file name
};
EntryPath parseEntryPath(std::string_view name);

class ZipExtractor {
public:
    ZipExtractor() = default;
    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;

    // Opens the archive (UTF-8 path) for reading, closing the one open before:
    // Missing, Unreadable, NotAZip, Damaged or SplitArchive when it cannot.
    Result open(const std::string& fileName);
    void close();

    bool isOpen() const { return archive_ != nullptr; }
    // The open archive's file name; empty when no archive is open.
    const std::string& archiveName() const { return archiveName_; }
    // Number of entries of the open archive; 0 when none is open.
    std::uint64_t entryCount() const;

    // Extracts every entry to its stored path below baseFolder (created if
    // missing), creating the folders it needs and replacing existing files.
    // Every entry is checked first; a refused archive writes nothing. A failure
    // while writing stops at that entry, removes its partial file and keeps
    // what was written before. A failure names the entry that caused it, with
    // libzip's or the system's words as detail; filesWritten, when given,
    // receives the number of files written either way.
    Result extractAll(const std::string& baseFolder, std::uint64_t* filesWritten = nullptr);

private:
    ::zip* archive_ = nullptr;
    std::string archiveName_;
};

}  // namespace zipextract
