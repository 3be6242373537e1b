#pragma once
// Files beside the program: CP932 text, CR LF written, CR / LF / CR LF read.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text_encoding.h"

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The original ran on a case-insensitive file system: finds `name` in `folder`
// regardless of letter case. Returns folder/name when nothing matches, so the
// result is also the path to create the file under its proper spelling.
std::filesystem::path findFileNoCase(const std::filesystem::path& folder, const std::string& name);
bool fileExistsNoCase(const std::filesystem::path& folder, const std::string& name);
// Deletes the file when it exists (any case); returns whether one was deleted.
bool deleteFileNoCase(const std::filesystem::path& folder, const std::string& name);

// Whole file as bytes; throws FileError when it cannot be opened.
std::string readFileBytes(const std::filesystem::path& path);
// Splits text into lines; CR, LF and CR LF each end a line. A final line without
// an end is kept; a trailing line end adds no empty line.
std::vector<SjisString> splitLines(std::string_view text);
std::vector<SjisString> readFileLines(const std::filesystem::path& path);

// Who may read a written file: everyone (0644 before the umask), or its owner alone
// (0600, for files that hold passwords), the temporary file included.
enum class FileAccess { Everyone, OwnerOnly };

// Writes through a temporary file in the same folder and renames it over the
// target, so a crash or full disk never leaves a truncated file. Throws FileError
// on failure; the old file is then untouched.
void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     FileAccess access = FileAccess::Everyone);
void writeFileLines(const std::filesystem::path& path, const std::vector<SjisString>& lines,
                    FileAccess access = FileAccess::Everyone);

// Writes `lines` as folder/name with that exact spelling, then removes any copy of
// the file under another letter case, so later lookups find the one just written.
void writeDataFile(const std::filesystem::path& folder, const std::string& name,
                   const std::vector<SjisString>& lines, FileAccess access = FileAccess::Everyone);
