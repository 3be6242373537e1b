#pragma once
// The settings store over "config.ini", written by the program.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // From now on save writes only the sections named here, in store order (a first
    // start that was cancelled leaves nothing but the window layout).
    void limitTo(std::vector<std::string> sections) { only_ = std::move(sections); }
    // An old file whose content was taken into `section` is deleted once a save has
    // written that section, so a crash or a failed save before then cannot lose it.
    void retireAfterSaving(std::string fileName, std::string section);

    std::function<void(const std::string& message)> onSaveError;

private:
    std::filesystem::path folder_;
    SectionedText store_;
    std::optional<std::vector<std::string>> only_;
    struct Retired {
        std::string fileName;
        std::string section;
    };
    mutable std::vector<Retired> retired_;
};
