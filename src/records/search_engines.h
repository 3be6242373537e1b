#pragma once
// The web search engines offered on a programme (section "SearchEngine" of define.ini).

#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TDataDef;

class TDataSearchEngineItem final {
public:
    SjisString caption;        // menu text
    SjisString urlPrefix;      // address up to the title
    SjisString urlSuffix;      // address after the title
    SjisString startPageText;  // image shown on the start page while searching
    SjisString shortCut;       // menu shortcut text, e.g. "Ctrl+G"
};

// The web search engines of define.ini's section "SearchEngine".
class TDataSearchEngineItems final {
public:
    TDataSearchEngineItems() = default;
    explicit TDataSearchEngineItems(const TDataDef& definitions);
    TDataSearchEngineItems(const TDataSearchEngineItems&) = delete;
    TDataSearchEngineItems& operator=(const TDataSearchEngineItems&) = delete;

    // Clears, then one engine per line: caption, prefix, suffix, start-page text,
    // shortcut. A missing section gives an empty table.
    void load(const TStringListKey& definitions);
    int count() const { return static_cast<int>(items_.size()); }
    const TDataSearchEngineItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    // Prefix + the title percent-encoded byte by byte + suffix.
    SjisString searchUrl(int engine, std::string_view title) const;

private:
    std::vector<std::unique_ptr<TDataSearchEngineItem>> items_;
};
