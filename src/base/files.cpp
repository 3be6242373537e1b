/*
 * Helpers for data files kept in the program's folder: case-insensitive name lookup, whole-file
 * reads split into lines, and crash-safe writes. Lookups go through findFileNoCase, reads through
 * readFileBytes and splitLines, and writes through writeFileAtomic. writeDataFile ties lookup and
 * writing together so that one spelling of a file is left behind.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Folds only ASCII letters, so bytes of multibyte characters must match exactly.
bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

}  // namespace

fs::path findFileNoCase(const fs::path& folder, const std::string& name) {
    fs::path exact = folder / name;
    std::error_code ec;
    // The exact spelling is tried first, so a directory scan is only needed when the case differs.
    if (fs::exists(exact, ec)) return exact;
    // Directory order is unspecified, so among several case variants any one may be returned; a
    // listing error ends the scan and falls back to folder/name.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (sameNoCase(it->path().filename().string(), name)) return it->path();
    }
    return exact;
}

bool fileExistsNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // Only regular files count: a folder whose name matches gives false.
    return fs::is_regular_file(findFileNoCase(folder, name), ec);
}

bool deleteFileNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::path p = findFileNoCase(folder, name);
    return fs::is_regular_file(p, ec) && fs::remove(p, ec);
}

std::string readFileBytes(const fs::path& path) {
    // A folder opens as a stream too, with a nonsense size.
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw FileError("cannot read " + path.string() + ": is a folder");
    // Opening at the end lets tellg report the size in one step before rewinding.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw FileError("cannot open " + path.string());
    std::streamoff size = in.tellg();
    if (size < 0) throw FileError("cannot read " + path.string());
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    // An empty file skips the read, because a zero-length read would report failure here.
    if (size > 0 && !in.read(bytes.data(), size)) throw FileError("cannot read " + path.string());
    return bytes;
}

std::vector<SjisString> splitLines(std::string_view text) {
    std::vector<SjisString> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // A CR directly followed by LF is one line end, so "a\r\n\r\nb" gives "a", "", "b".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<SjisString> readFileLines(const fs::path& path) {
    return splitLines(readFileBytes(path));
}

void writeFileAtomic(const fs::path& path, std::string_view bytes, FileAccess access) {
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::random_device rd;
    // The random suffix, together with O_EXCL below, makes open fail rather than reuse a temporary
    // file that is already there.
    fs::path tmp = folder / ("." + path.filename().string() + ".tmp" + std::to_string(rd()));
    const bool ownerOnly = access == FileAccess::OwnerOnly;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, ownerOnly ? 0600 : 0644);
    if (fd < 0) throw FileError("cannot write " + path.string() + ": " + std::strerror(errno));
    const char* p = bytes.data();
    size_t left = bytes.size();
    // The umask can only narrow the mode; fchmod makes owner-only exact.
    bool ok = !ownerOnly || ::fchmod(fd, 0600) == 0;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // errno is saved now because the later calls may overwrite it.
    int err = errno;
    // The data is flushed to disk before the rename, so the new name never points at unwritten
    // contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // A close error only counts when nothing has failed yet, so the first error is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        throw FileError("cannot write " + path.string() + ": " + std::strerror(err));
    }
}

void writeFileLines(const fs::path& path, const std::vector<SjisString>& lines, FileAccess access) {
    std::string bytes;
    size_t total = 0;
    // Two extra bytes per line for the CR LF appended below.
    for (const auto& l : lines) total += l.size() + 2;
    bytes.reserve(total);
    for (const auto& l : lines) {
        bytes += l;
        // Every line, the last included, ends in CR LF; splitLines adds no empty line for that
        // final end, so reading back gives the same list.
        bytes += "\r\n";
    }
    writeFileAtomic(path, bytes, access);
}

void writeDataFile(const std::filesystem::path& folder, const std::string& name,
                   const std::vector<SjisString>& lines, FileAccess access) {
    // The existing spelling is looked up before writing, because afterwards folder/name itself
    // exists and would be found first.
    std::filesystem::path existing = findFileNoCase(folder, name);
    std::filesystem::path target = folder / name;
    writeFileLines(target, lines, access);
    std::error_code ec;
    // equivalent guards against a file system that ignores case, where both paths name the file
    // just written; removal errors are ignored.
    if (existing != target && std::filesystem::exists(existing, ec) &&
        !std::filesystem::equivalent(existing, target, ec))
        std::filesystem::remove(existing, ec);
}
