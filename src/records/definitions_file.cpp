#include "records/definitions_file.h"

#include "base/files.h"

namespace fs = std::filesystem;

TDataDef::TDataDef(const fs::path& folder, const fs::path& fallbackFolder) {
    fs::path path = FindFileNoCase(folder, "define.ini");
    if (!fs::exists(path) && !fallbackFolder.empty()) path = FindFileNoCase(fallbackFolder, "define.ini");
    store_.LoadFromFile(path.string());
}
