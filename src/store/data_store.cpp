/*
 * Loads and saves the two sectioned files, matching their names without regard to letter case, and
 * writes the settings back under the exact name "config.ini".
 */
#include "store/data_store.h"

#include "store/files.h"

namespace fs = std::filesystem;

void WriteDataFile(const fs::path& folder, const std::string& name,
                   const std::vector<SjisString>& lines) {
    fs::path existing = FindFileNoCase(folder, name);
    fs::path target = folder / name;
    WriteFileLines(target, lines);
    std::error_code ec;
    // The copy found under another case is removed only when it is a different file: on a file
    // system that ignores case, both paths name the file just written, and removing it would lose
    // it.
    if (existing != target && fs::exists(existing, ec) && !fs::equivalent(existing, target, ec))
        fs::remove(existing, ec);
}

TDataSave::TDataSave(fs::path folder) : folder_(std::move(folder)) {
    if (FileExistsNoCase(folder_, "config.ini"))
        store_.LoadFromFile(FindFileNoCase(folder_, "config.ini").string());
}

TDataSave::~TDataSave() {
    // Without an OnSaveError handler, a failed save is dropped silently.
    try {
        Save();
    } catch (const std::exception& e) {
        if (OnSaveError) OnSaveError(e.what());
    }
}

void TDataSave::Save() const {
    std::vector<SjisString> lines;
    store_.SaveToLines(lines);
    WriteDataFile(folder_, "config.ini", lines);
}

TDataDef::TDataDef(const fs::path& folder, const fs::path& fallbackFolder) {
    fs::path path = FindFileNoCase(folder, "define.ini");
    // The fallback folder is tried only when the first folder has no such file under any case.
    if (!fs::exists(path) && !fallbackFolder.empty()) path = FindFileNoCase(fallbackFolder, "define.ini");
    store_.LoadFromFile(path.string());
}
