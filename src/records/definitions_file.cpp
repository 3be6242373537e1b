/*
 * Locates define.ini by a case-insensitive name, preferring `folder` over the given fallback
 * folder, and loads the file found into the sectioned store.
 */
#include "records/definitions_file.h"

#include "base/files.h"

namespace fs = std::filesystem;

DefinitionsFile::DefinitionsFile(const fs::path& folder, const fs::path& fallbackFolder) {
    fs::path path = findFileNoCase(folder, "define.ini");
    if (!fileExistsNoCase(folder, "define.ini") && !fallbackFolder.empty())
        path = findFileNoCase(fallbackFolder, "define.ini");
    store_.loadFromFile(path.string());
}
