/*
 * Tests zipextract::ZipExtractor against archives built on the fly with libzip; hostile cases are
 * then patched byte by byte in their local and central headers. Each test opens an archive, checks
 * the Result kind and subject, and calls extractAll into a book folder four levels below a
 * temporary root. listTree snapshots the root before and after, skipping the book folder, so any
 * write outside it shows up as a difference. open must succeed before extractAll, and a failed
 * open leaves the extractor closed.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "testfolder.h"
#include "platform/fileio.h"
#include "zip/extractor.h"

namespace fs = std::filesystem;
using zipextract::ZipExtractor;

namespace {

// ---- archive building ------------------------------------------------------

struct Entry {
    std::string name;
    std::string data;
    // A folder entry is added with zip_dir_add and gets no data and no compression setting.
    bool folder = false;
    // False stores the data unchanged, so the header patches and byte flips below act on the plain
    // bytes.
    bool deflate = true;
    // The entry is marked as a link through Unix external attributes, and its data becomes the
    // link target.
    bool symlink = false;
    // Any method other than ZIP_EM_NONE encrypts the entry with a fixed password.
    zip_uint16_t encryption = ZIP_EM_NONE;
};

// ASSERTs here return only from this helper, so callers check HasFatalFailure before going on.
void writeZip(const fs::path& file, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr) << error;
    for (const Entry& e : entries) {
        zip_int64_t index;
        if (e.folder) {
            index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The buffer is not handed over (last argument 0), so `e.data` must stay alive until
            // zip_close, when libzip reads it; `entries` outlives this call.
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            ASSERT_NE(src, nullptr);
            index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // On failure libzip has not taken the source, so it is freed here.
            if (index < 0) zip_source_free(src);
        }
        ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(za);
        const auto i = static_cast<zip_uint64_t>(index);
        if (!e.folder) {
            ASSERT_EQ(zip_set_file_compression(za, i, e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0), 0);
        }
        if (e.symlink) {
            // The Unix file type and permission bits go in the top 16 bits of the external
            // attributes.
            const auto mode = static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16;
            ASSERT_EQ(zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, mode), 0);
        }
        if (e.encryption != ZIP_EM_NONE) {
            ASSERT_EQ(zip_file_set_encryption(za, i, e.encryption, "segreta"), 0);
        }
    }
    // Nothing reaches the disk until zip_close, so write errors surface here.
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

std::string readBytes(const fs::path& p) { return fileio::readWholeFile(p); }

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Offsets of every record with the given signature ("PK\3\4" local header,
// "PK\1\2" central header, "PK\5\6" end record); test data never holds "PK".
std::vector<size_t> findRecords(const std::string& bytes, const char* signature) {
    std::vector<size_t> found;
    // The length 4 makes the search use exactly the four signature bytes. Restarting at at + 1
    // finds every later occurrence.
    for (size_t at = bytes.find(signature, 0, 4); at != std::string::npos; at = bytes.find(signature, at + 1, 4))
        found.push_back(at);
    return found;
}

// ZIP fields are little-endian, so the low byte goes first.
void put16(std::string& bytes, size_t at, std::uint16_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& bytes, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint16_t get16(const std::string& bytes, size_t at) {
    // Each byte is cast to unsigned char first, so values of 0x80 and above are not sign-extended
    // before the shift.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Field offsets inside the local and the central header.
constexpr size_t kLocalFlags = 6, kLocalMethod = 8, kLocalCompSize = 18, kLocalSize = 22;
// Both headers start with a four-byte signature, but the central header has two extra version
// bytes first, so each field sits two bytes later than in the local header.
constexpr size_t kCentralFlags = 8, kCentralMethod = 10, kCentralCompSize = 20, kCentralSize = 24;

// Applies a change to the header pair of entry `entry` (local and central).
void patchEntry(const fs::path& file, size_t entry,
                const std::function<void(std::string&, size_t local, size_t central)>& change) {
    // The nth local header is paired with the nth central header, which relies on both kinds
    // appearing in entry order.
    std::string bytes = readBytes(file);
    const auto locals = findRecords(bytes, "PK\3\4");
    const auto centrals = findRecords(bytes, "PK\1\2");
    // The file must hold more than `entry` headers of each kind.
    ASSERT_GT(locals.size(), entry);
    ASSERT_GT(centrals.size(), entry);
    change(bytes, locals[entry], centrals[entry]);
    writeBytes(file, bytes);
}

// Repeats a phrase followed by one character that depends on the length so far, so the text is not
// a pure repeat. After the first phrase s holds 36 bytes; 36 % 13 is 10, so seed 'a' adds 'k'. The
// result is cut to exactly `size`.
std::string text(size_t size, char seed = 'a') {
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        s += "Nel mezzo del cammin di nostra vita ";
        s += static_cast<char>(seed + s.size() % 13);
    }
    s.resize(size);
    return s;
}

// ---- file-system checks ----------------------------------------------------

// Every path below root (but not below `except`) with its kind and size.
std::map<std::string, std::string> listTree(const fs::path& root, const fs::path& except) {
    std::map<std::string, std::string> tree;
    // recursive_directory_iterator does not follow symlinks by default, so a link is listed as
    // "link" and never entered.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path p = it->path();
        if (p == except) {
            // The excluded folder is neither listed nor descended into.
            it.disable_recursion_pending();
            continue;
        }
        std::string what;
        if (it->is_symlink()) what = "link";
        else if (it->is_directory()) what = "dir";
        else what = "file " + std::to_string(it->file_size());
        tree[p.lexically_relative(root).string()] = what;
    }
    return tree;
}

class ZipExtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.path();
        // The book folder lies four levels down so that paths climbing up to
        // four levels land inside the watched temporary folder.
        fs::create_directories(root_ / "archives");
        // Only the parent folders are created here; each test decides whether the book folder
        // itself exists.
        base_ = root_ / "l1" / "l2" / "l3" / "lib" / "Libro.epub";
        fs::create_directories(base_.parent_path());
    }
    // Supplies the temporary root that SetUp copies into root_.
    TestFolder folder_;

    fs::path archive(const std::string& name) const { return root_ / "archives" / name; }
    std::string base() const { return base_.string(); }

    fs::path root_;
    fs::path base_;
};

// Built once and shared. The mimetype entry is stored uncompressed, OEBPS/Images is a folder
// entry, and the 20000-byte chapter is deflated, giving five entries and four files.
const std::vector<Entry>& epubEntries() {
    static const std::vector<Entry> entries = {
        {"mimetype", "application/epub+zip", false, false},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/>"
         "</rootfiles></container>"},
        {"OEBPS/content.opf", "<package><metadata><dc:title>Libro</dc:title></metadata></package>"},
        {"OEBPS/Images", "", true},
        {"OEBPS/Text/ch1.xhtml", "<html><body><p>" + text(20000) + "</p></body></html>"},
    };
    return entries;
}

}  // namespace

// ---- opening ---------------------------------------------------------------

TEST_F(ZipExtractorTest, OpenReportsEveryKindOfFileThatIsNoReadableArchive) {
    // Plain text and an empty file are not archives. A missing path and a path below a regular
    // file are Missing, a folder is Unreadable, and an end record naming disk 1 counts as a split
    // archive.
    writeBytes(archive("plain.txt"), "Questo non \xC3\xA8 un archivio, solo del testo.\n");
    writeBytes(archive("empty.epub"), "");
    fs::create_directories(archive("folder.epub"));
    writeZip(archive("split.zip"), {{"a.txt", "abc"}});
    {
        std::string bytes = readBytes(archive("split.zip"));
        const auto eocd = findRecords(bytes, "PK\5\6");
        ASSERT_EQ(eocd.size(), 1u);
        put16(bytes, eocd[0] + 4, 1);  // this is disk 1 ...
        put16(bytes, eocd[0] + 6, 1);  // ... and the directory starts on disk 1
        writeBytes(archive("split.zip"), bytes);
    }
    // Cutting this archive in half drops the end record that sits at the tail.
    writeZip(archive("cut.zip"), {{"a.txt", text(3000)}});
    {
        const std::string bytes = readBytes(archive("cut.zip"));
        writeBytes(archive("cut.zip"), bytes.substr(0, bytes.size() / 2));
    }

    const struct {
        fs::path file;
        ResultKind expected;
    } cases[] = {
        {archive("plain.txt"), ResultKind::NotAZip},
        {archive("empty.epub"), ResultKind::NotAZip},
        {archive("cut.zip"), ResultKind::NotAZip},
        {archive("missing.epub"), ResultKind::Missing},
        {archive("plain.txt") / "below.epub", ResultKind::Missing},
        {archive("folder.epub"), ResultKind::Unreadable},
        {archive("split.zip"), ResultKind::SplitArchive},
    };
    // Every failure must leave the extractor closed, with no name and no entries, so extractAll
    // answers NotOpen and creates nothing.
    for (const auto& c : cases) {
        ZipExtractor z;
        const Result opened = z.open(c.file.string());
        EXPECT_EQ(opened.kind, c.expected) << c.file;
        // The subject is the path exactly as it was passed to open.
        EXPECT_EQ(opened.subject, c.file.string());
        EXPECT_FALSE(z.isOpen()) << c.file;
        EXPECT_EQ(z.archiveName(), "") << c.file;
        EXPECT_EQ(z.entryCount(), 0u) << c.file;
        EXPECT_EQ(z.extractAll(base()).kind, ResultKind::NotOpen) << c.file;
    }
    EXPECT_FALSE(fs::exists(base_));
}

TEST_F(ZipExtractorTest, ArchiveWithoutEntriesOpensWithNoEntries) {
    // Only the end record: libzip itself never writes an empty archive.
    writeBytes(archive("empty.zip"), std::string("PK\5\6", 4) + std::string(18, '\0'));
    ZipExtractor z;
    ASSERT_EQ(z.open(archive("empty.zip").string()).kind, ResultKind::Ok);
    EXPECT_EQ(z.archiveName(), archive("empty.zip").string());
    EXPECT_EQ(z.entryCount(), 0u);
}

// A failed open also drops an archive that was open before it.
TEST_F(ZipExtractorTest, ReopeningAfterAFailureForgetsTheArchiveOpenBefore) {
    writeZip(archive("book.epub"), epubEntries());
    ZipExtractor z;
    ASSERT_EQ(z.open(archive("book.epub").string()).kind, ResultKind::Ok);
    EXPECT_EQ(z.archiveName(), archive("book.epub").string());
    EXPECT_EQ(z.entryCount(), epubEntries().size());
    EXPECT_EQ(z.open(archive("missing.epub").string()).kind, ResultKind::Missing);
    EXPECT_EQ(z.archiveName(), "");
    EXPECT_EQ(z.entryCount(), 0u);
    EXPECT_EQ(z.extractAll(base()).kind, ResultKind::NotOpen);
}

// ---- extraction ------------------------------------------------------------

TEST_F(ZipExtractorTest, EpubIsExtractedWithItsFolderStructure) {
    writeZip(archive("Libro.epub"), epubEntries());
    ZipExtractor z;
    ASSERT_EQ(z.open(archive("Libro.epub").string()).kind, ResultKind::Ok);
    // Here the book folder exists beforehand, unlike in MissingBaseFolderIsCreated.
    fs::create_directory(base_);
    std::uint64_t files = 0;
    const Result r = z.extractAll(base(), &files);
    ASSERT_TRUE(r) << r.description();
    // Only the four non-folder entries count as files; OEBPS/Images is created but not counted.
    EXPECT_EQ(files, 4u);
    for (const Entry& e : epubEntries()) {
        const fs::path p = base_ / e.name;
        if (e.folder) {
            EXPECT_TRUE(fs::is_directory(p)) << e.name;
        } else {
            // symlink_status is used so that a link to a file does not pass as a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << e.name;
            EXPECT_EQ(readBytes(p), e.data) << e.name;
        }
    }
    EXPECT_EQ(listTree(base_, {}).size(), 8u);  // 4 files, 4 folders: META-INF, OEBPS, Images, Text
}

TEST_F(ZipExtractorTest, MissingBaseFolderIsCreated) {
    writeZip(archive("a.epub"), {{"x/y.txt", "contenuto"}});
    ZipExtractor z;
    ASSERT_EQ(z.open(archive("a.epub").string()).kind, ResultKind::Ok);
    ASSERT_TRUE(z.extractAll(base()));
    EXPECT_EQ(readBytes(base_ / "x" / "y.txt"), "contenuto");
}

// A name written with backslashes becomes nested folders, a UTF-8 name lands under the matching
// native path, and an entry with no data still makes an empty file.
TEST_F(ZipExtractorTest, BackslashesAndUnicodeNamesBecomeFoldersAndFiles) {
    writeZip(archive("win.epub"), {{"OEBPS\\Text\\ch2.xhtml", "due"},
                                   {"OEBPS/Citt\xC3\xA0.xhtml", "citt\xC3\xA0"},
                                   {"empty.txt", ""}});
    ZipExtractor z;
    ASSERT_EQ(z.open(archive("win.epub").string()).kind, ResultKind::Ok);
    ASSERT_TRUE(z.extractAll(base()));
    EXPECT_EQ(readBytes(base_ / "OEBPS" / "Text" / "ch2.xhtml"), "due");
    EXPECT_EQ(readBytes(base_ / fileio::toPath("OEBPS/Citt\xC3\xA0.xhtml")), "citt\xC3\xA0");
    EXPECT_EQ(readBytes(base_ / "empty.txt"), "");
}

TEST_F(ZipExtractorTest, ExistingFilesAreReplacedAndOtherFilesStay) {
    writeZip(archive("Libro.epub"), epubEntries());
    fs::create_directories(base_ / "OEBPS" / "Text");
    const fs::path chapter = base_ / "OEBPS" / "Text" / "ch1.xhtml";
    writeBytes(chapter, text(100000, 'k'));  // longer than the new one: no old tail may survive
    // The old chapter is made read-only, yet its contents are expected to be replaced.
    fs::permissions(chapter, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    writeBytes(base_ / "keep.txt", "resto");
    // A link left in the book folder is replaced, never written through.
    const fs::path outside = root_ / "outside.txt";
    writeBytes(outside, "fuori");
    fs::create_symlink(outside, base_ / "mimetype");

    ZipExtractor z;
    ASSERT_EQ(z.open(archive("Libro.epub").string()).kind, ResultKind::Ok);
    const Result r = z.extractAll(base());
    ASSERT_TRUE(r) << r.description();
    EXPECT_EQ(readBytes(chapter), epubEntries()[4].data);
    EXPECT_EQ(readBytes(base_ / "keep.txt"), "resto");
    EXPECT_FALSE(fs::is_symlink(base_ / "mimetype"));
    EXPECT_EQ(readBytes(base_ / "mimetype"), "application/epub+zip");
    // The file the link pointed to keeps its contents.
    EXPECT_EQ(readBytes(outside), "fuori");

    // Extracting the same archive again gives the same tree.
    const auto before = listTree(base_, {});
    ASSERT_TRUE(z.extractAll(base()));
    // listTree records sizes, so a second extraction must leave every file the same length.
    EXPECT_EQ(listTree(base_, {}), before);
}

// OEBPS in the book folder is a link to another folder. mimetype and META-INF/container.xml come
// first in the archive, so the first failure is OEBPS/content.opf. It is reported as WriteFailed
// with the entry name as subject, and nothing reaches the linked folder.
TEST_F(ZipExtractorTest, LinkedFolderInTheBookFolderIsNotFollowed) {
    writeZip(archive("Libro.epub"), epubEntries());
    fs::create_directories(base_);
    fs::create_directories(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", base_ / "OEBPS");
    ZipExtractor z;
    ASSERT_EQ(z.open(archive("Libro.epub").string()).kind, ResultKind::Ok);
    const Result r = z.extractAll(base());
    EXPECT_EQ(r.kind, ResultKind::WriteFailed);
    EXPECT_EQ(r.subject, "OEBPS/content.opf");
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

TEST_F(ZipExtractorTest, EntryBlockedByAFileOfTheSameNameFailsAndKeepsWhatCameBefore) {
    // b is written as a file, so b/c.txt cannot make b a folder. The count stops at the two
    // entries written before that, and a.txt keeps its contents.
    writeZip(archive("clash.epub"), {{"a.txt", "uno"}, {"b", "file"}, {"b/c.txt", "tre"}});
    ZipExtractor z;
    ASSERT_EQ(z.open(archive("clash.epub").string()).kind, ResultKind::Ok);
    std::uint64_t files = 0;
    const Result r = z.extractAll(base(), &files);
    EXPECT_EQ(r.kind, ResultKind::WriteFailed);
    EXPECT_EQ(r.subject, "b/c.txt");
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(readBytes(base_ / "a.txt"), "uno");
}

// ---- hostile archives --------------------------------------------------------

namespace {

struct HostileCase {
    const char* label;
    // Writes the hostile archive at the given path.
    std::function<void(const fs::path&)> make;
    ResultKind expected;
    bool refusedBeforeWriting;  // nothing at all is written, not even the base folder
};

// Every hostile archive starts with an honest file, so refusing "before
// writing" is seen: that file must not appear either.
const Entry kHonest{"ok.txt", "onesto"};

// `root` is the watched temporary folder; the absolute-path case names a file inside it, so a
// write there would show in the snapshot.
std::vector<HostileCase> hostileCases(const fs::path& root) {
    // Builds an archive of kHonest plus one more entry with the given name; with `symlink` set,
    // the data becomes the link target.
    auto withName = [](std::string name, bool symlink = false, std::string data = "malevolo") {
        return [name, symlink, data](const fs::path& f) {
            Entry bad{name, data};
            bad.symlink = symlink;
            writeZip(f, {kHonest, bad});
        };
    };
    // Parent steps with either separator, a step down then two up, an absolute path, a network
    // share and drive-letter forms are all refused before anything is written. "up four" still
    // lands inside the temporary root, given the depth SetUp chose. Both symlink entries are
    // refused, whether the target climbs out or stays inside.
    std::vector<HostileCase> cases = {
        {"parent", withName("../evil.txt"), ResultKind::UnsafePath, true},
        {"up four", withName("../../../../evil.txt"), ResultKind::UnsafePath, true},
        {"down then up", withName("a/../../evil.txt"), ResultKind::UnsafePath, true},
        {"backslash parent", withName("..\\evil.txt"), ResultKind::UnsafePath, true},
        {"backslash down then up", withName("a\\..\\..\\evil.txt"), ResultKind::UnsafePath, true},
        {"absolute", withName((root / "evil.txt").string()), ResultKind::UnsafePath, true},
        {"network share", withName("//server/share/evil.txt"), ResultKind::UnsafePath, true},
        {"drive letter", withName("C:evil.txt"), ResultKind::UnsafePath, true},
        {"drive root", withName("C:\\evil.txt"), ResultKind::UnsafePath, true},
        {"symbolic link up", withName("up", true, "../../.."), ResultKind::SymbolicLink, true},
        {"symbolic link", withName("link", true, "ok.txt"), ResultKind::SymbolicLink, true},
        {"encrypted flag",
         [](const fs::path& f) {
             writeZip(f, {kHonest, {"secret.txt", text(500)}});
             patchEntry(f, 1, [](std::string& b, size_t local, size_t central) {
                 // Bit 0 of the general-purpose flags marks an entry as encrypted. It is set in
                 // both headers while the data stays plain.
                 put16(b, local + kLocalFlags, get16(b, local + kLocalFlags) | 1);
                 put16(b, central + kCentralFlags, get16(b, central + kCentralFlags) | 1);
             });
         },
         ResultKind::Encrypted, true},
        {"unknown compression",
         [](const fs::path& f) {
             writeZip(f, {kHonest, {"imploded.txt", text(500)}});
             patchEntry(f, 1, [](std::string& b, size_t local, size_t central) {
                 // A compression method number the extractor does not support is written to both
                 // headers.
                 put16(b, local + kLocalMethod, 6);
                 put16(b, central + kCentralMethod, 6);
             });
         },
         ResultKind::UnsupportedMethod, true},
        {"more than 4 GiB declared",
         [](const fs::path& f) {
             writeZip(f, {kHonest, {"big1.bin", text(100), false, false}, {"big2.bin", text(100), false, false}});
             for (size_t entry : {1, 2})
                 patchEntry(f, entry, [](std::string& b, size_t local, size_t central) {
                     // 0xF0000000 is below 4 GiB for one entry, but the two together exceed it. So
                     // the limit applies to the total declared size, and it is checked before any
                     // file is written.
                     put32(b, local + kLocalSize, 0xF0000000u);
                     put32(b, central + kCentralSize, 0xF0000000u);
                 });
         },
         ResultKind::TooLarge, true},
        // Deflated data that inflates far beyond the size the headers declare.
        {"inflates past declared size",
         [](const fs::path& f) {
             // Two million identical bytes deflate to a small stream. With 1000 bytes declared,
             // the overrun is only found while inflating, so ok.txt has already been written.
             writeZip(f, {kHonest, {"bomb.txt", std::string(2'000'000, 'z')}});
             patchEntry(f, 1, [](std::string& b, size_t local, size_t central) {
                 put32(b, local + kLocalSize, 1000);
                 put32(b, central + kCentralSize, 1000);
             });
         },
         ResultKind::SizeExceeded, false},
        // Stored data longer than the size declared for it.
        {"stored past declared size",
         [](const fs::path& f) {
             writeZip(f, {kHonest, {"long.txt", text(5000), false, false}});
             patchEntry(f, 1, [](std::string& b, size_t local, size_t central) {
                 // Only the uncompressed size is cut to 100; the compressed size still covers all
                 // 5000 stored bytes.
                 put32(b, local + kLocalSize, 100);
                 put32(b, central + kCentralSize, 100);
             });
         },
         ResultKind::SizeExceeded, false},
        // Both sizes shortened: only the declared bytes are read, and they fail the CRC.
        {"stored sizes shortened",
         [](const fs::path& f) {
             writeZip(f, {kHonest, {"long.txt", text(5000), false, false}});
             patchEntry(f, 1, [](std::string& b, size_t local, size_t central) {
                 // Only 100 of the 5000 stored bytes are read, while the headers still carry the
                 // CRC of all 5000.
                 put32(b, local + kLocalCompSize, 100);
                 put32(b, local + kLocalSize, 100);
                 put32(b, central + kCentralCompSize, 100);
                 put32(b, central + kCentralSize, 100);
             });
         },
         ResultKind::CorruptData, false},
        {"crc error",
         [](const fs::path& f) {
             writeZip(f, {kHonest, {"flip.txt", text(5000), false, false}});
             std::string b = readBytes(f);
             const size_t local = findRecords(b, "PK\3\4")[1];
             // The data starts after the 30-byte fixed header, the name (length at offset 26) and
             // the extra field (length at offset 28).
             const size_t data = local + 30 + get16(b, local + 26) + get16(b, local + 28);
             b[data + 2000] ^= 0x20;  // a byte in the middle of the stored data
             writeBytes(f, b);
         },
         ResultKind::CorruptData, false},
        {"corrupt deflate stream",
         [](const fs::path& f) {
             writeZip(f, {kHonest, {"garbled.txt", text(50000)}});
             std::string b = readBytes(f);
             const size_t local = findRecords(b, "PK\3\4")[1];
             const size_t data = local + 30 + get16(b, local + 26) + get16(b, local + 28);
             // Overwriting 64 bytes, starting ten bytes into the deflated data, breaks the stream.
             for (size_t i = 0; i < 64; ++i) b[data + 10 + i] = static_cast<char>(0xFF);
             writeBytes(f, b);
         },
         ResultKind::CorruptData, false},
    };
    const std::pair<const char*, zip_uint16_t> methods[] = {{"AES-256", ZIP_EM_AES_256},
                                                           {"traditional PKWARE", ZIP_EM_TRAD_PKWARE}};
    for (const auto& [label, method] : methods) {
        // A method is added only if this libzip build can encrypt with it.
        if (!zip_encryption_method_supported(method, 1)) continue;
        cases.push_back({label,
                         [method](const fs::path& f) {
                             Entry secret{"secret.txt", text(500)};
                             secret.encryption = method;
                             writeZip(f, {kHonest, secret});
                         },
                         ResultKind::Encrypted, true});
    }
    return cases;
}

}  // namespace

TEST_F(ZipExtractorTest, HostileArchivesNeverWriteOutsideTheBookFolder) {
    for (const HostileCase& c : hostileCases(root_)) {
        SCOPED_TRACE(c.label);
        const fs::path file = archive(std::string(c.label) + ".zip");
        // make may stop on a failed ASSERT inside writeZip, which returns only from the helper;
        // HasFatalFailure catches that.
        c.make(file);
        if (HasFatalFailure()) return;
        std::error_code ec;
        // Removing the book folder first lets refusedBeforeWriting check that it was never
        // created.
        fs::remove_all(base_, ec);
        // The snapshot skips the book folder and already holds this case's archive, so only writes
        // elsewhere change it.
        const auto before = listTree(root_, base_);

        ZipExtractor z;
        ASSERT_EQ(z.open(file.string()).kind, ResultKind::Ok);
        std::uint64_t files = 0;
        const Result r = z.extractAll(base(), &files);
        EXPECT_EQ(r.kind, c.expected) << r.description();
        // The Result must also convert to false.
        EXPECT_FALSE(r);
        EXPECT_EQ(listTree(root_, base_), before);
        if (c.refusedBeforeWriting) {
            EXPECT_FALSE(fs::exists(base_));
            EXPECT_EQ(files, 0u);
        } else {
            // What came before the bad entry stays; the bad entry leaves no
            // partial file and never a link.
            EXPECT_EQ(readBytes(base_ / "ok.txt"), "onesto");
            EXPECT_EQ(files, 1u);
            for (const auto& [path, kind] : listTree(base_, {}))
                EXPECT_TRUE(path == "ok.txt" || kind == "dir") << path << ' ' << kind;
        }
    }
}

TEST_F(ZipExtractorTest, EveryPrefixOfAnArchiveIsHandledWithoutWritingOutside) {
    writeZip(archive("whole.epub"), {{"mimetype", "application/epub+zip", false, false},
                                     {"OEBPS/a.xhtml", text(300)},
                                     {"OEBPS/b.xhtml", text(200, 'q'), false, false}});
    const std::string whole = readBytes(archive("whole.epub"));
    const auto before = listTree(root_, base_);
    // Cuts the archive at every length from 0 to one byte short of the whole, and extracts
    // whenever open accepts the prefix. Writes inside the book folder are allowed; nothing may
    // appear anywhere else.
    for (size_t size = 0; size < whole.size(); ++size) {
        writeBytes(archive("prefix.epub"), whole.substr(0, size));
        ZipExtractor z;
        if (z.open(archive("prefix.epub").string())) z.extractAll(base());
    }
    auto after = listTree(root_, base_);
    // prefix.epub did not exist when `before` was taken, so it is left out of the comparison.
    after.erase("archives/prefix.epub");
    EXPECT_EQ(after, before);
}
