#pragma once
// The search box's keyword history, kept in section "SearchHist" of config.ini.

#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class SettingsFile;

// The search box's keywords, newest first, at most 20.
class SearchHistory final {
public:
    static constexpr int kMaxCount = 20;

    SearchHistory() = default;
    // Loads itself from the old "searchhist.txt" beside the program (deleted once
    // config.ini has been saved with the history) or else from section "SearchHist";
    // writes the section back at destruction.
    explicit SearchHistory(SettingsFile& store);
    ~SearchHistory();
    SearchHistory(const SearchHistory&) = delete;
    SearchHistory& operator=(const SearchHistory&) = delete;

    // Moves (or puts) the text to the top; an empty text changes nothing.
    void add(const SjisString& text);
    const SjisString& item(int i) const { return items_.at(static_cast<size_t>(i)); }
    int count() const { return static_cast<int>(items_.size()); }

    // Section "SearchHist": false without change when it is missing.
    bool loadUser(const SectionedText& store);
    void saveUser(SectionedText& store) const;
    // Replaces the history with these lines (empty ones skipped, at most 20 kept).
    void setLines(const std::vector<SjisString>& lines);

private:
    SettingsFile* store_ = nullptr;
    std::vector<SjisString> items_;
};
