#pragma once
// The settings store over "config.ini", written by the program.

#include <filesystem>
#include <functional>
#include <string>

#include "base/keyed_record.h"

class SettingsFile {
public:
    // Reads "config.ini" in `folder` when it exists; an absent file leaves the store empty.
    explicit SettingsFile(std::filesystem::path folder);
    // Saves; a failure is handed to onSaveError (a destructor must not throw).
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    SectionedText& store() { return store_; }
    const SectionedText& store() const { return store_; }
    const std::filesystem::path& folder() const { return folder_; }
    // Writes the whole store to "config.ini" (atomically). Throws FileError.
    void save() const;

    std::function<void(const std::string& message)> onSaveError;

private:
    std::filesystem::path folder_;
    SectionedText store_;
};
