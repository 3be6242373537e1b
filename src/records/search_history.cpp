#include "records/search_history.h"

#include "base/files.h"
#include "records/settings_file.h"

namespace {

constexpr const char* kHistSection = "SearchHist";
constexpr const char* kHistLegacyFile = "searchhist.txt";

// A line that would read back as a section header, or as several lines, cannot be
// kept as one plain line of a section.
bool fitsOnSectionLine(const SjisString& text) {
    if (text.size() > 2 && text.front() == '[') return false;
    return text.find_first_of("\r\n") == SjisString::npos;
}

}  // namespace

SearchHistory::SearchHistory(SettingsFile& store) : store_(&store) {
    if (fileExistsNoCase(store.folder(), kHistLegacyFile)) {
        try {
            setLines(readFileLines(findFileNoCase(store.folder(), kHistLegacyFile)));
            // The old file goes only once config.ini holds the history.
            saveUser(store.store());
            store.retireAfterSaving(kHistLegacyFile, kHistSection);
            return;
        } catch (const FileError&) {
            // An unreadable old file is left alone; the section still holds a history.
        }
    }
    loadUser(store.store());
}

SearchHistory::~SearchHistory() {
    if (store_) saveUser(store_->store());
}

void SearchHistory::add(const SjisString& text) {
    if (text.empty()) return;
    std::erase(items_, text);
    items_.insert(items_.begin(), text);
    if (count() > kMaxCount) items_.pop_back();
}

void SearchHistory::setLines(const std::vector<SjisString>& lines) {
    items_.clear();
    for (const SjisString& line : lines) {
        if (line.empty()) continue;
        if (count() >= kMaxCount) break;
        items_.push_back(line);
    }
}

bool SearchHistory::loadUser(const SectionedText& store) {
    const KeyedRecord* section = store.section(kHistSection);
    if (!section) return false;
    setLines(section->lines);
    return true;
}

void SearchHistory::saveUser(SectionedText& store) const {
    std::vector<SjisString> lines;
    for (const SjisString& text : items_)
        if (fitsOnSectionLine(text)) lines.push_back(text);
    store.setSection(kHistSection, lines);
}

// --- SearchEngines
