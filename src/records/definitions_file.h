#pragma once
// The definitions store over "define.ini", read only.

#include <filesystem>

#include "base/keyed_record.h"

class TDataDef {
public:
    // Reads "define.ini": first in `folder`, then in `fallbackFolder` (next to the
    // executable) when given. Throws FileError when neither has it.
    explicit TDataDef(const std::filesystem::path& folder,
                      const std::filesystem::path& fallbackFolder = {});
    TDataDef(const TDataDef&) = delete;
    TDataDef& operator=(const TDataDef&) = delete;

    TStringListKey& store() { return store_; }
    const TStringListKey& store() const { return store_; }

private:
    TStringListKey store_;
};
