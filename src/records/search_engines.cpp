#include "records/search_engines.h"

#include "base/sjis_text.h"
#include "records/definitions_file.h"

namespace {

constexpr const char* kEngineSection = "SearchEngine";

}  // namespace

TDataSearchEngineItems::TDataSearchEngineItems(const TDataDef& definitions) {
    Load(definitions.Store());
}

void TDataSearchEngineItems::Load(const TStringListKey& definitions) {
    items_.clear();
    const TStringListEx* section = definitions.Section(kEngineSection);
    if (!section) return;
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.SplitFields(line);
        auto engine = std::make_unique<TDataSearchEngineItem>();
        engine->Caption = fields.TakeFirstString();
        engine->UrlPrefix = fields.TakeFirstString();
        engine->UrlSuffix = fields.TakeFirstString();
        engine->StartPageText = fields.TakeFirstString();
        engine->ShortCut = fields.TakeFirstString();
        items_.push_back(std::move(engine));
    }
}

SjisString TDataSearchEngineItems::SearchUrl(int engine, std::string_view title) const {
    const TDataSearchEngineItem& e = Item(engine);
    return e.UrlPrefix + UrlEncode(title) + e.UrlSuffix;
}

// --- columns
