#pragma once
// The two process-wide sectioned files: the settings store over "config.ini"
// (written by the program) and the definitions store over "define.ini" (read only).

#include <filesystem>
#include <functional>
#include <string>

#include "store/keyed.h"

class TDataSave {
public:
    // Reads "config.ini" in `folder` when it exists; an absent file leaves the store empty.
    explicit TDataSave(std::filesystem::path folder);
    // Saves; a failure is handed to OnSaveError (a destructor must not throw).
    ~TDataSave();
    TDataSave(const TDataSave&) = delete;
    TDataSave& operator=(const TDataSave&) = delete;

    TStringListKey& Store() { return store_; }
    const TStringListKey& Store() const { return store_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // Writes the whole store to "config.ini" (atomically). Throws FileError.
    void Save() const;

    std::function<void(const std::string& message)> OnSaveError;

private:
    std::filesystem::path folder_;
    TStringListKey store_;
};

class TDataDef {
public:
    // Reads "define.ini": first in `folder`, then in `fallbackFolder` (next to the
    // executable) when given. Throws FileError when neither has it.
    explicit TDataDef(const std::filesystem::path& folder,
                      const std::filesystem::path& fallbackFolder = {});
    TDataDef(const TDataDef&) = delete;
    TDataDef& operator=(const TDataDef&) = delete;

    TStringListKey& Store() { return store_; }
    const TStringListKey& Store() const { return store_; }

private:
    TStringListKey store_;
};

// Writes `lines` as folder/name with that exact spelling, then removes any copy of
// the file under another letter case, so later lookups find the one just written.
void WriteDataFile(const std::filesystem::path& folder, const std::string& name,
                   const std::vector<SjisString>& lines);
