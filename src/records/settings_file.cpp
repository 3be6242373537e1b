/*
 * Keeps the sections of "config.ini" in memory: the constructor loads the file when it exists, the
 * owners of sections edit store(), and the destructor saves. save writes either the whole store or
 * only the sections named by limitTo, then deletes each retired old file whose section that write
 * carried.
 */
#include "records/settings_file.h"

#include <algorithm>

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
        // The message comes from the exception's what(), and nothing is reported when no handler
        // is set.
        if (onSaveError) onSaveError(e.what());
    }
}

void SettingsFile::save() const {
    std::vector<SjisString> lines;
    if (only_) {
        SectionedText kept;
        for (int i = 0; i < store_.count(); ++i)
            if (std::find(only_->begin(), only_->end(), store_.name(i)) != only_->end())
                kept.setSection(store_.name(i), store_.section(store_.name(i))->lines);
        kept.saveToLines(lines);
    } else {
        store_.saveToLines(lines);
    }
    // It holds the recorders' passwords in plain text, as its format has it.
    writeDataFile(folder_, "config.ini", lines, FileAccess::OwnerOnly);
    // An entry whose section is absent from the store, or left out by limitTo, stays queued, so
    // its old file survives until a later save really holds its content.
    std::erase_if(retired_, [this](const Retired& r) {
        if (!store_.section(r.section)) return false;
        if (only_ && std::find(only_->begin(), only_->end(), r.section) == only_->end())
            return false;
        // The delete is repeated until the call returns false.
        while (deleteFileNoCase(folder_, r.fileName)) {
        }
        return true;
    });
}

void SettingsFile::retireAfterSaving(std::string fileName, std::string section) {
    retired_.push_back({std::move(fileName), std::move(section)});
}
