#pragma once
// The definitions store over "define.ini", read only.

#include <filesystem>

#include "base/keyed_record.h"

class DefinitionsFile {
public:
    // Reads "define.ini": first in `folder`, then in `fallbackFolder` (next to the
    // executable) when given. Throws FileError when neither has it.
    explicit DefinitionsFile(const std::filesystem::path& folder,
                             const std::filesystem::path& fallbackFolder = {});
    DefinitionsFile(const DefinitionsFile&) = delete;
    DefinitionsFile& operator=(const DefinitionsFile&) = delete;

    SectionedText& store() { return store_; }
    const SectionedText& store() const { return store_; }

private:
    SectionedText store_;
};
