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
    // It holds the recorders' passwords in plain text, as its format has it.
    writeDataFile(folder_, "config.ini", lines, FileAccess::OwnerOnly);
}
