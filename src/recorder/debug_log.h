#pragma once
// The debug log of a recorder conversation: every request and every received page of
// a step, in a folder "Debug_" + the recorder's name beside the program. Each file
// holds the last request (".txt") or page (".html") of its step.

#include <filesystem>

#include "base/text_encoding.h"

// programFolder / ("Debug_" + name). Names are turned into UTF-8 for the file system
// first (a Shift-JIS trail byte may be a backslash); characters no file name may hold
// become "_".
std::filesystem::path debugLogFolder(const std::filesystem::path& programFolder,
                                     const SjisString& recorderName);

// Writes `text` as exchanged (CP932), its line breaks made CR LF, to folder / step name
// (in UTF-8) + ".html" for a received page or ".txt" for a request. Creates the folder
// when missing. Throws FileError when the file cannot be written.
void writeDebugLog(const std::filesystem::path& folder, const SjisString& stepName,
                   const SjisString& text, bool received);
