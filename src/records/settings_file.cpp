#include "records/settings_file.h"

#include "base/files.h"

namespace fs = std::filesystem;

TDataSave::TDataSave(fs::path folder) : folder_(std::move(folder)) {
    if (FileExistsNoCase(folder_, "config.ini"))
        store_.LoadFromFile(FindFileNoCase(folder_, "config.ini").string());
}

TDataSave::~TDataSave() {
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
