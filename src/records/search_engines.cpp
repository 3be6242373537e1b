#include "records/search_engines.h"

#include "base/sjis_text.h"
#include "records/definitions_file.h"

namespace {

constexpr const char* kEngineSection = "SearchEngine";

}  // namespace

TDataSearchEngineItems::TDataSearchEngineItems(const TDataDef& definitions) {
    load(definitions.store());
}

void TDataSearchEngineItems::load(const TStringListKey& definitions) {
    items_.clear();
    const TStringListEx* section = definitions.section(kEngineSection);
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.splitFields(line);
        auto engine = std::make_unique<TDataSearchEngineItem>();
        engine->caption = fields.takeFirstString();
        engine->urlPrefix = fields.takeFirstString();
        engine->urlSuffix = fields.takeFirstString();
        engine->startPageText = fields.takeFirstString();
        engine->shortCut = fields.takeFirstString();
        items_.push_back(std::move(engine));
    }
}

SjisString TDataSearchEngineItems::searchUrl(int engine, std::string_view title) const {
    const TDataSearchEngineItem& e = item(engine);
    return e.urlPrefix + urlEncode(title) + e.urlSuffix;
}

// --- columns
