/*
 * Turns a link in a chapter into a target. resolveReference makes the link absolute against the
 * document's URL, and resolveLink then sorts the result by scheme. Web schemes become Web targets.
 * A file URL loses its query and fragment, is percent-decoded and normalised, and counts as in the
 * book only when it lies inside the book folder, where its place in the spine is looked up with
 * the chapter shown tried first. Anything else stays Refused.
 */
#include "viewer/booklinks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "epub/chapterprep.h"
#include "platform/fileio.h"
#include "platform/fileurl.h"

namespace booklinks {
namespace {

// The scheme of an absolute URL, lower case; empty for a relative one.
std::string schemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    // A colon at position 0, or a first character that is not a letter, gives no scheme, so ":x"
    // and "1a:b" count as relative.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // Any other character before the colon means the colon belongs to a path, so "a/b:c" has
        // no scheme.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

// "a/./b/../c" as "a/c"; ".." above the root is dropped.
std::string removeDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    const bool absolute = path.starts_with('/');
    size_t at = absolute ? 1 : 0;
    bool endsInFolder = path.empty() || path.ends_with('/');
    // The <= lets a trailing slash produce a final empty segment, and that is where last becomes
    // true.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(at, slash - at);
        const bool last = slash == path.size();
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
            // A final ".." or "." names a folder: "a/b/.." gives "a/", not "a".
            if (last) endsInFolder = true;
        } else if (segment == ".") {
            if (last) endsInFolder = true;
        } else if (!segment.empty() || !last) {
            kept.push_back(segment);
        }
        at = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) out += '/';
        out += kept[i];
    }
    // Nothing kept means no slash is added, so "/.." gives "/" rather than "//".
    if (endsInFolder && !kept.empty()) out += '/';
    return out;
}

bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

}  // namespace

std::string resolveReference(std::string_view baseUrl, std::string_view reference) {
    if (!schemeOf(reference).empty()) return std::string(reference);
    const std::string_view base = baseUrl.substr(0, baseUrl.find('#'));
    if (reference.empty()) return std::string(base);
    if (reference.starts_with('#')) return std::string(base) + std::string(reference);
    // Base: "scheme://authority" + path (+ "?query").
    const size_t schemeEnd = base.find(':');
    size_t pathStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 1;
    if (base.substr(pathStart).starts_with("//")) {
        pathStart = base.find('/', pathStart + 2);
        if (pathStart == std::string_view::npos) pathStart = base.size();
    }
    const std::string_view origin = base.substr(0, pathStart);
    // A reference starting with "//" takes only the base's scheme; a base without a scheme adds
    // nothing, since npos + 1 is 0.
    if (reference.starts_with("//")) return std::string(base.substr(0, schemeEnd + 1)) + std::string(reference);
    // The reference's own query and fragment stay as they are; only its
    // path is merged.
    const size_t tailAt = reference.find_first_of("?#");
    const std::string_view refPath = reference.substr(0, tailAt);
    const std::string_view tail = tailAt == std::string_view::npos ? std::string_view() : reference.substr(tailAt);
    std::string merged;
    if (refPath.starts_with('/')) {
        merged = std::string(refPath);
    } else {
        std::string_view basePath = base.substr(pathStart);
        basePath = basePath.substr(0, basePath.find('?'));
        const size_t lastSlash = basePath.rfind('/');
        merged = (lastSlash == std::string_view::npos ? std::string("/") : std::string(basePath.substr(0, lastSlash + 1))) +
                 std::string(refPath);
    }
    return std::string(origin) + removeDotSegments(merged) + std::string(tail);
}

LinkTarget resolveLink(const Book& book, std::string_view documentUrl, std::string_view link, int preferredSpine) {
    LinkTarget target;
    target.url = resolveReference(documentUrl, link);
    const std::string scheme = schemeOf(target.url);
    if (isWebScheme(scheme)) {
        target.kind = LinkKind::Web;
        return target;
    }
    if (scheme != "file") return target;
    std::string_view rest = std::string_view(target.url).substr(5);
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) target.fragment = fileurl::percentDecode(rest.substr(hash + 1));
    rest = rest.substr(0, std::min(hash, rest.find('?')));
    // "file:///p" and "file://localhost/p" name the same file.
    if (rest.starts_with("//")) {
        const size_t pathAt = rest.find('/', 2);
        rest = pathAt == std::string_view::npos ? std::string_view() : rest.substr(pathAt);
    }
    // Decoding can turn "%2E%2E" into "..", so the path is normalised after decoding and before
    // the folder check.
    const std::string path = fileio::fromPath(fileio::toPath(fileurl::percentDecode(rest)).lexically_normal());
    if (!fileio::isInsideFolder(path, book.bookFolder)) {
        // Outside the folder the target stays Refused and keeps only its url.
        target.fragment.clear();
        return target;
    }
    target.kind = LinkKind::InBook;
    target.filePath = path;
    const auto names = [&](int i) {
        const std::string chapter = chapterprep::chapterFilePath(book.packageFolder, book.spineHrefs[static_cast<size_t>(i)]);
        return fileio::fromPath(fileio::toPath(chapter).lexically_normal()) == path;
    };
    const int count = static_cast<int>(book.spineHrefs.size());
    // The chapter shown is tried first, so a document listed twice resolves to it; otherwise the
    // first match wins, and no match leaves -1.
    if (preferredSpine >= 0 && preferredSpine < count && names(preferredSpine)) {
        target.spineIndex = preferredSpine;
        return target;
    }
    for (int i = 0; i < count; ++i)
        if (names(i)) {
            target.spineIndex = i;
            break;
        }
    return target;
}

}  // namespace booklinks
