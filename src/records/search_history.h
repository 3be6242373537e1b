#pragma once
// The search box's keyword history, kept in section "SearchHist" of config.ini.

#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TDataSave;

// The search box's keywords, newest first, at most 20.
class TDataSearchHist final {
public:
    static constexpr int kMaxCount = 20;

    TDataSearchHist() = default;
    // Loads itself from the old "searchhist.txt" beside the program (deleted after
    // reading) or else from section "SearchHist"; writes the section back at destruction.
    explicit TDataSearchHist(TDataSave& store);
    ~TDataSearchHist();
    TDataSearchHist(const TDataSearchHist&) = delete;
    TDataSearchHist& operator=(const TDataSearchHist&) = delete;

    // Moves (or puts) the text to the top; an empty text changes nothing.
    void add(const SjisString& text);
    const SjisString& item(int i) const { return items_.at(static_cast<size_t>(i)); }
    int count() const { return static_cast<int>(items_.size()); }

    // Section "SearchHist": false without change when it is missing.
    bool loadUser(const TStringListKey& store);
    void saveUser(TStringListKey& store) const;
    // Replaces the history with these lines (empty ones skipped, at most 20 kept).
    void setLines(const std::vector<SjisString>& lines);

private:
    TDataSave* store_ = nullptr;
    std::vector<SjisString> items_;
};
