/*
 * Reads files whole, and writes them through a temporary file that is renamed over the target.
 * Failures come back as Result values or are thrown as FileError with Italian texts. An AtomicFile
 * is used in order: constructor, any number of writes, then commit or commitWithoutSync;
 * destroying it uncommitted removes the temporary file. isTemporaryOf recognises the names the
 * constructor gives, and syncFileSystem completes a run of commitWithoutSync calls.
 */
#include "platform/fileio.h"

#include "platform/errortext.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <unistd.h>

namespace fileio {
namespace {

// Our own sentence, then the system's reason (in the system's language).
std::string withReason(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

}  // namespace

std::filesystem::path toPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string fromPath(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

Result tryReadWholeFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        const int err = errno;
        // A missing file, or a path component that is not a folder, counts as Missing; any other
        // failure to open counts as Unreadable.
        return {err == ENOENT || err == ENOTDIR ? ResultKind::Missing : ResultKind::Unreadable, fromPath(p),
                std::strerror(err)};
    }
    std::string data;
    char buffer[65536];
    // The last short read fails but still reports its count, so its bytes are appended before the
    // loop stops. For example, 70000 bytes arrive as 65536, then 4464, then 0.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        data.append(buffer, static_cast<size_t>(in.gcount()));
    if (in.bad()) return {ResultKind::Unreadable, fromPath(p), std::strerror(errno)};
    // out is replaced only on success.
    out = std::move(data);
    return {};
}

std::string readWholeFile(const std::filesystem::path& p) {
    std::string data;
    const Result read = tryReadWholeFile(p, data);
    if (!read) throw FileError(failureMessage(read).text);
    return data;
}

constexpr std::string_view kTemporarySuffix = ".tmpXXXXXX";

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    tempName_ = fromPath(target_) + std::string(kTemporarySuffix);
    // mkstemp creates the file and replaces the six X's in the buffer itself with unique
    // characters, so afterwards tempName_ holds the real name.
    fd_ = ::mkstemp(tempName_.data());
    if (fd_ < 0)
        throw FileError(withReason("Impossibile creare il file \"" + fromPath(target_) + "\"", errno));
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tempName_.c_str());
    }
}

void AtomicFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(withReason("Impossibile scrivere il file \"" + fromPath(target_) + "\"", errno));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void AtomicFile::commit() { finish(true); }

void AtomicFile::commitWithoutSync() { finish(false); }

void AtomicFile::finish(bool sync) {
    // mkstemp creates 0600; the program's files are ordinary user files.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    if ((sync && ::fsync(fd_) != 0) || ::close(fd_) != 0) {
        const int err = errno;
        // fd_ is cleared before throwing, so the destructor neither closes nor unlinks again.
        fd_ = -1;
        ::unlink(tempName_.c_str());
        throw FileError(withReason("Impossibile scrivere il file \"" + fromPath(target_) + "\"", err));
    }
    fd_ = -1;
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempName_.c_str());
        throw FileError(withReason("Impossibile creare il file \"" + fromPath(target_) + "\"", err));
    }
}

bool isTemporaryOf(std::string_view name, std::string_view target) {
    // Only the length and the ".tmp" start of the suffix are checked, not its six generated
    // characters. For the target "lib.json", "lib.json.tmpAb12Cd" matches.
    return name.size() == target.size() + kTemporarySuffix.size() && name.starts_with(target) &&
           name.substr(target.size()).starts_with(kTemporarySuffix.substr(0, 4));
}

void syncFileSystem(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

bool isInsideFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    // For example, "/a/b/c" inside "/a/b" gives the relative path "c", so true. "/a/b/../x"
    // becomes "/a/x", relative "../x", so false. The folder itself gives ".", so false.
    const std::filesystem::path p = toPath(path).lexically_normal();
    const std::filesystem::path f = toPath(folder).lexically_normal();
    if (!p.is_absolute() || !f.is_absolute()) return false;
    const std::filesystem::path rel = p.lexically_relative(f);
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

void writeWholeFileAtomic(const std::filesystem::path& p, std::string_view bytes) {
    AtomicFile file(p);
    file.write(bytes);
    file.commit();
}

}  // namespace fileio
