#pragma once
// The web search engines offered on a programme (section "SearchEngine" of define.ini).

#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class DefinitionsFile;

class SearchEngine final {
public:
    SjisString caption;        // menu text
    SjisString urlPrefix;      // address up to the title
    SjisString urlSuffix;      // address after the title
    SjisString startPageText;  // image shown on the start page while searching
    SjisString shortCut;       // menu shortcut text, e.g. "Ctrl+G"
};

// The web search engines of define.ini's section "SearchEngine".
class SearchEngines final {
public:
    SearchEngines() = default;
    explicit SearchEngines(const DefinitionsFile& definitions);
    SearchEngines(const SearchEngines&) = delete;
    SearchEngines& operator=(const SearchEngines&) = delete;

    // Clears, then one engine per line: caption, prefix, suffix, start-page text,
    // shortcut. A missing section gives an empty table.
    void load(const SectionedText& definitions);
    int count() const { return static_cast<int>(items_.size()); }
    const SearchEngine& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    // Prefix + the title percent-encoded byte by byte + suffix.
    SjisString searchUrl(int engine, std::string_view title) const;

private:
    std::vector<std::unique_ptr<SearchEngine>> items_;
};
