#include "records/search_history.h"

#include "base/files.h"
#include "records/settings_file.h"

namespace {

constexpr const char* kHistSection = "SearchHist";
constexpr const char* kHistLegacyFile = "searchhist.txt";

// A line that would read back as a section header, or as several lines, cannot be
// kept as one plain line of a section.
bool FitsOnSectionLine(const SjisString& text) {
    if (text.size() > 2 && text.front() == '[') return false;
    return text.find_first_of("\r\n") == SjisString::npos;
}

}  // namespace

TDataSearchHist::TDataSearchHist(TDataSave& store) : store_(&store) {
    if (FileExistsNoCase(store.Folder(), kHistLegacyFile)) {
        try {
            SetLines(ReadFileLines(FindFileNoCase(store.Folder(), kHistLegacyFile)));
            DeleteFileNoCase(store.Folder(), kHistLegacyFile);
            return;
        } catch (const FileError&) {
            // An unreadable old file is left alone; the section still holds a history.
        }
    }
    LoadUser(store.Store());
}

TDataSearchHist::~TDataSearchHist() {
    if (store_) SaveUser(store_->Store());
}

void TDataSearchHist::Add(const SjisString& text) {
    if (text.empty()) return;
    std::erase(items_, text);
    items_.insert(items_.begin(), text);
    if (Count() > kMaxCount) items_.pop_back();
}

void TDataSearchHist::SetLines(const std::vector<SjisString>& lines) {
    items_.clear();
    for (const SjisString& line : lines) {
        if (line.empty()) continue;
        if (Count() >= kMaxCount) break;
        items_.push_back(line);
    }
}

bool TDataSearchHist::LoadUser(const TStringListKey& store) {
    const TStringListEx* section = store.Section(kHistSection);
    if (!section) return false;
    SetLines(section->Lines);
    return true;
}

void TDataSearchHist::SaveUser(TStringListKey& store) const {
    std::vector<SjisString> lines;
    for (const SjisString& text : items_)
        if (FitsOnSectionLine(text)) lines.push_back(text);
    store.SetSection(kHistSection, lines);
}

// --- TDataSearchEngineItems
