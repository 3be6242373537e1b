/*
 * Builds the table of web search engines from the "SearchEngine" section of a definitions store
 * and forms search addresses from it. load empties the table, then reads one engine per line.
 * searchUrl joins an engine's prefix, the encoded title and its suffix.
 */
#include "records/search_engines.h"

#include "base/sjis_text.h"
#include "records/definitions_file.h"

namespace {

constexpr const char* kEngineSection = "SearchEngine";

}  // namespace

SearchEngines::SearchEngines(const DefinitionsFile& definitions) { load(definitions.store()); }

void SearchEngines::load(const SectionedText& definitions) {
    items_.clear();
    const KeyedRecord* section = definitions.section(kEngineSection);
    if (!section) return;
    for (const SjisString& line : section->lines) {
        // Empty lines are skipped, so engine indexes count only the non-empty lines.
        if (line.empty()) continue;
        KeyedRecord fields;
        fields.splitFields(line);
        auto engine = std::make_unique<SearchEngine>();
        engine->caption = fields.takeFirstString();
        engine->urlPrefix = fields.takeFirstString();
        engine->urlSuffix = fields.takeFirstString();
        engine->startPageText = fields.takeFirstString();
        engine->shortCut = fields.takeFirstString();
        items_.push_back(std::move(engine));
    }
}

SjisString SearchEngines::searchUrl(int engine, std::string_view title) const {
    // item uses vector::at, so an engine number outside 0..count()-1 throws std::out_of_range.
    const SearchEngine& e = item(engine);
    return e.urlPrefix + urlEncode(title) + e.urlSuffix;
}

// --- columns
