#include "records/settings_file.h"

#include "base/files.h"

namespace fs = std::filesystem;

SettingsFile::SettingsFile(fs::path folder) : folder_(std::move(folder)) {
    if (fileExistsNoCase(folder_, "config.ini"))
        store_.loadFromFile(findFileNoCase(folder_, "config.ini").string());
}

SettingsFile::~SettingsFile() {
    try {
        save();
    } catch (const std::exception& e) {
        if (onSaveError) onSaveError(e.what());
    }
}

void SettingsFile::save() const {
    std::vector<SjisString> lines;
    store_.saveToLines(lines);
    writeDataFile(folder_, "config.ini", lines);
}
