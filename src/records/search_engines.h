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
    SjisString Caption;        // menu text
    SjisString UrlPrefix;      // address up to the title
    SjisString UrlSuffix;      // address after the title
    SjisString StartPageText;  // image shown on the start page while searching
    SjisString ShortCut;       // menu shortcut text, e.g. "Ctrl+G"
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
    void Load(const TStringListKey& definitions);
    int Count() const { return static_cast<int>(items_.size()); }
    const TDataSearchEngineItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    // Prefix + the title percent-encoded byte by byte + suffix.
    SjisString SearchUrl(int engine, std::string_view title) const;

private:
    std::vector<std::unique_ptr<TDataSearchEngineItem>> items_;
};
