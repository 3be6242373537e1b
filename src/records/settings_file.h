#pragma once
// The settings store over "config.ini", written by the program.

#include <filesystem>
#include <functional>
#include <string>

#include "base/keyed_record.h"

class TDataSave {
public:
    // Reads "config.ini" in `folder` when it exists; an absent file leaves the store empty.
    explicit TDataSave(std::filesystem::path folder);
    // Saves; a failure is handed to OnSaveError (a destructor must not throw).
    ~TDataSave();
    TDataSave(const TDataSave&) = delete;
    TDataSave& operator=(const TDataSave&) = delete;

    TStringListKey& store() { return store_; }
    const TStringListKey& store() const { return store_; }
    const std::filesystem::path& folder() const { return folder_; }
    // Writes the whole store to "config.ini" (atomically). Throws FileError.
    void save() const;

    std::function<void(const std::string& message)> onSaveError;

private:
    std::filesystem::path folder_;
    TStringListKey store_;
};
