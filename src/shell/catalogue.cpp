/*
 * Keeps the library catalogue: the binary encoding of the record list, loading and atomic saving
 * of that file, and read dates. A read date is a day count since 1899-12-30, local time, turned to
 * and from civil dates through a day number relative to 1970. It also holds the on-disk side of
 * the library: listing book folders, deleting folder trees, and the start-up sweep. The sweep
 * removes book folders that no record names and leftover temporary copies of the page-count file.
 */
#include "shell/catalogue.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/binaryio.h"
#include "platform/fileio.h"
#include "platform/textconv.h"
#include "viewer/pagecache.h"

namespace fs = std::filesystem;

namespace {

// Six fixed bytes that open every catalogue file and are checked before anything else is read.
constexpr char kMagic[6] = {'L', 0, 'V', 0, 'F', 0};
constexpr double kMillisecondsPerDay = 86400000.0;

// Rounds to whole milliseconds, so dates that differ only in floating-point noise compare as
// equal.
int64_t toMilliseconds(double readDate) {
    return static_cast<int64_t>(std::llround(readDate * kMillisecondsPerDay));
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting March as the first month puts a leap day at the end of the year. The 400-year era
    // of 146097 days repeats exactly. Example: (1970,1,1) gives y=1969, era=4, yoe=369, doy=306,
    // doe=135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: 0 gives 1970-01-01. The era division is floored, so negative day
// numbers before 0000-03-01 fall into the correct era.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Evaluates to -25569, so the read date 25569.0 is 1970-01-01 00:00.
const int64_t kEpochDays = daysFromCivil(1899, 12, 30);

}  // namespace

void TlibRecordList::SortByReadDate() {
    // stable_sort keeps records read in the same millisecond in their previous order.
    std::stable_sort(records_.begin(), records_.end(),
                     [](const auto& a, const auto& b) { return compareReadDate(*a, *b) < 0; });
}

std::string encodeCatalogue(const TlibRecordList& list) {
    std::string out(kMagic, sizeof kMagic);
    // The count is a 16-bit field, so only the first 65535 records are written.
    const size_t n = std::min<size_t>(list.Count(), 0xFFFF);
    binaryio::putU16(out, static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const TlibRecord& r = list.Get(i);
        binaryio::putText(out, r.Title);
        binaryio::putText(out, r.Author);
        binaryio::putText(out, r.Folder);
        out += static_cast<char>(r.Newbook ? 1 : 0);
        binaryio::putF64(out, r.ReadDate);
    }
    return out;
}

Result decodeCatalogue(std::string_view bytes, TlibRecordList& list) {
    list.Clear();
    if (bytes.size() < sizeof kMagic || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return {ResultKind::NotACatalogue};
    binaryio::Reader in(bytes.substr(sizeof kMagic));
    uint16_t count = 0;
    // A file that holds only the magic bytes decodes as an empty catalogue, not as an error.
    if (!in.u16(count)) return {};
    for (uint16_t i = 0; i < count; ++i) {
        auto r = std::make_unique<TlibRecord>();
        unsigned char newbook = 0;
        // A cut inside an entry stops decoding. The half-read record is discarded, and the
        // complete ones before it stay in the list.
        if (!in.text(r->Title) || !in.text(r->Author) || !in.text(r->Folder) || !in.byte(newbook) ||
            !in.f64(r->ReadDate))
            break;
        r->Newbook = newbook != 0;
        list.Add(std::move(r));
    }
    return {};
}

Result loadLibraryFile(TlibRecordList& list, const std::string& path) {
    list.Clear();
    std::string bytes;
    if (Result read = fileio::tryReadWholeFile(fileio::toPath(path), bytes); !read) return read;
    Result decoded = decodeCatalogue(bytes, list);
    // Only a decoding failure gets the path added here. A read failure already comes back from
    // tryReadWholeFile with its own details.
    if (!decoded) decoded.subject = path;
    return decoded;
}

void saveLibraryFile(const TlibRecordList& list, const std::string& path) {
    fileio::writeWholeFileAtomic(fileio::toPath(path), encodeCatalogue(list));
}

double readDateFromLocal(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // Example: 1970-01-01 12:00:00.000 gives days 0 - (-25569) = 25569, plus 43200000/86400000 =
    // 0.5, so 25569.5.
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
    const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
    return static_cast<double>(days) + ms / kMillisecondsPerDay;
}

double nowAsReadDate() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // to_time_t keeps only whole seconds, so the milliseconds are taken separately from the same
    // clock reading.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return readDateFromLocal(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec, static_cast<int>(ms));
}

std::string formatReadDate(double readDate) {
    // Only the years 1 to 9999 fit the shown form: a damaged date outside
    // them is shown as no date.
    constexpr double kFirstDay = -693593.0;  // 01/01/0001
    constexpr double kPastLastDay = 2958466.0;  // the day after 31/12/9999
    if (!std::isfinite(readDate) || readDate < kFirstDay || readDate >= kPastLastDay) return {};
    const int64_t ms = toMilliseconds(readDate);
    const int64_t msPerDay = static_cast<int64_t>(kMillisecondsPerDay);
    // Integer division truncates toward zero. Example: -0.25 is -21600000 ms, giving days 0 and
    // inDay -21600000. The correction below turns this into day -1 at 64800000 ms, that is
    // 29/12/1899 18:00.
    int64_t days = ms / msPerDay;
    int64_t inDay = ms % msPerDay;
    if (inDay < 0) { inDay += msPerDay; --days; }
    int y = 0, m = 0, d = 0;
    // Adding kEpochDays turns a count from 1899-12-30 into a count from 1970-01-01. Example:
    // 25569.5 becomes "01/01/1970 12:00".
    civilFromDays(days + kEpochDays, y, m, d);
    const int minutes = static_cast<int>(inDay / 60000);
    char buffer[32];
    // Seconds and milliseconds are dropped, not rounded.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d", d, m, y, minutes / 60, minutes % 60);
    return buffer;
}

int compareReadDate(const TlibRecord& a, const TlibRecord& b) {
    const int64_t ma = toMilliseconds(a.ReadDate), mb = toMilliseconds(b.ReadDate);
    // Reversed on purpose, so that sorting with "less than zero" puts the latest reading first.
    return ma > mb ? -1 : (ma < mb ? 1 : 0);
}

std::string joinLibraryPath(const std::string& folder, const std::string& name) {
    // Examples: "/lib/" with "a.epub" and "/lib" with "a.epub" both give "/lib/a.epub". An empty
    // folder gives "/a.epub".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::vector<std::string> listBookFolders(const std::string& folder) {
    std::vector<std::string> result;
    std::error_code ec;
    // An error opening or walking the folder ends the listing with whatever was found so far. No
    // error is reported.
    for (fs::directory_iterator it(fileio::toPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = fileio::fromPath(it->path().filename());
        if (name.empty() || name[0] == '.') continue;  // hidden
        // A link is not a folder of ours, even when it points to one.
        if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
        result.push_back(joinLibraryPath(folder, name));
    }
    return result;
}

void deleteFolderTree(const std::string& path) {
    std::error_code ec;
    const fs::path root = fileio::toPath(path);
    // A link given as the root is removed as a link, so nothing it points to is touched.
    if (fs::is_symlink(root, ec)) {
        fs::remove(root, ec);
        return;
    }
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // Subfolders are emptied before their own removal, because removing a non-empty folder
        // fails. Links and files are removed directly.
        if (it->is_directory(entryError) && !it->is_symlink(entryError))
            deleteFolderTree(fileio::fromPath(it->path()));
        else
            fs::remove(it->path(), entryError);
    }
    // If any entry could not be removed, this call fails silently and the folder stays.
    fs::remove(root, ec);
}

void sweepBookFolders(const TlibRecordList& list, const std::string& libraryFolder) {
    for (const std::string& path : listBookFolders(libraryFolder)) {
        const std::string lower = text::asciiLower(path);
        // Only folders ending in ".epub", in any ASCII case, count as book folders. Any other
        // folder in the library folder is never deleted.
        if (lower.size() < 5 || lower.compare(lower.size() - 5, 5, ".epub") != 0) continue;
        const std::u16string path16 = text::utf8ToUtf16(path);
        bool named = false;
        // The comparison is exact, as UTF-16 text, against each record's Folder. A path written
        // differently counts as unnamed and is deleted.
        for (size_t i = 0; i < list.Count() && !named; ++i) named = list.Get(i).Folder == path16;
        if (!named) {
            deleteFolderTree(path);
            continue;
        }
        // The file of counted pages may be large: a copy of it left by a
        // crash while it was written would stay for good.
        std::error_code ec;
        for (fs::directory_iterator it(fileio::toPath(path), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code entryError;
            if (fileio::isTemporaryOf(fileio::fromPath(it->path().filename()), pagecache::kFileName) &&
                it->is_regular_file(entryError) && !it->is_symlink(entryError))
                fs::remove(it->path(), entryError);
        }
    }
}
