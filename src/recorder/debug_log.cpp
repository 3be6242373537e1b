/*
 * Builds the per-recorder debug folder path and writes each step's exchanged request or page into
 * it. Names go through fileNamePart, which converts Shift-JIS to UTF-8 before replacing control,
 * separator and reserved characters with "_". writeDebugLog creates the folder first, then writes
 * the text as lines.
 */
#include "recorder/debug_log.h"

#include <string>
#include <system_error>

#include "base/files.h"

namespace fs = std::filesystem;

namespace {

// A file-name part in UTF-8 with the characters that no file system takes (and the
// path separators) replaced.
std::string fileNamePart(const SjisString& sjis) {
    std::string name = sjisToUtf8(sjis);
    for (char& c : name) {
        // The cast keeps UTF-8 bytes of 0x80 and above from counting as below 0x20 where char is
        // signed.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            c = '_';
    }
    return name;
}

}  // namespace

fs::path debugLogFolder(const fs::path& programFolder, const SjisString& recorderName) {
    return programFolder / ("Debug_" + fileNamePart(recorderName));
}

void writeDebugLog(const fs::path& folder, const SjisString& stepName, const SjisString& text,
                   bool received) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw FileError("cannot create " + folder.string() + ": " + ec.message());
    writeFileLines(folder / (fileNamePart(stepName) + (received ? ".html" : ".txt")),
                   splitLines(text));
}
