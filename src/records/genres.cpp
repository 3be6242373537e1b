#include "records/genres.h"

#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"

namespace {

constexpr int kGenruVersion = 0;

}  // namespace

TDataGenruItem& TDataGenruItems::add() {
    items_.push_back(std::make_unique<TDataGenruItem>());
    return *items_.back();
}

int TDataGenruItems::indexOf(std::string_view genre) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->genruTvStr == genre) return static_cast<int>(i);
    return -1;
}

int TDataGenruItems::lookup(std::string_view genre) const {
    int i = indexOf(genre);
    return i < 0 ? -1 : items_[static_cast<size_t>(i)]->genruRdNo;
}

void TDataGenruItems::upsert(const TStringListEx& record) {
    TDataGenruItem read;
    read.genruTvStr = record.readString("GenruTvStr", read.genruTvStr);
    read.genruRdNo = record.readInteger("GenruRdNo", read.genruRdNo);
    int i = indexOf(read.genruTvStr);
    if (i >= 0)
        items_[static_cast<size_t>(i)]->genruRdNo = read.genruRdNo;
    else
        add().assign(read);
}

void TDataGenruItems::assign(const TDataGenruItems& other) {
    if (&other == this) return;
    clear();
    for (const auto& e : other.items_) add().assign(*e);
}

bool TDataGenruItems::sameAs(const TDataGenruItems& other) const {
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->genruTvStr != other.items_[i]->genruTvStr ||
            items_[i]->genruRdNo != other.items_[i]->genruRdNo)
            return false;
    return true;
}

void TDataGenruItems::loadDefaults(const TStringListKey& definitions) {
    clear();
    const TStringListEx* section = definitions.section("Genru");
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.splitFields(line);
        TDataGenruItem& item = add();
        item.genruTvStr = fields.takeFirstString();
        item.genruRdNo = fields.takeFirstInteger();
    }
}

void TDataGenruItems::loadDefaults(const TDataDef& definitions) {
    loadDefaults(definitions.store());
}

int TDataGenruItems::loadFromSection(const TStringListEx* section) {
    if (!section || section->readInteger("Version", -1) != kGenruVersion) return 2;
    for (size_t i = 1; i < section->lines.size(); ++i) {
        if (section->lines[i].empty()) continue;
        TStringListEx record;
        record.splitFields(section->lines[i]);
        upsert(record);
    }
    return 4;
}

int TDataGenruItems::loadLegacyFile(const std::filesystem::path& folder) {
    if (!fileExistsNoCase(folder, "Genru.txt")) return 1;
    TStringListEx file(readFileLines(findFileNoCase(folder, "Genru.txt")));
    if (file.takeFirstInteger() != kGenruVersion) return 2;
    for (const SjisString& line : file.lines) {
        if (line.empty()) continue;
        TStringListEx record;
        record.splitFields(line);
        upsert(record);
    }
    return 4;
}

void TDataGenruItems::saveToSection(TStringListEx& lines) const {
    lines.clear();
    lines.writeInteger("Version", kGenruVersion);
    for (const auto& e : items_) {
        TStringListEx record;
        record.writeString("GenruTvStr", e->genruTvStr);
        record.writeInteger("GenruRdNo", e->genruRdNo);
        lines.add(record.joinFields());
    }
}

void TDataTimeRectItems::loadDefaults(const TStringListKey& definitions) {
    items_.clear();
    const TStringListEx* section = definitions.section("TimeRect");
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.splitFields(line);
        auto item = std::make_unique<TDataTimeRectItem>();
        item->name = fields.takeFirstString();
        item->startHour = fields.takeFirstInteger();
        item->endHour = fields.takeFirstInteger();
        items_.push_back(std::move(item));
    }
}

void TDataTimeRectItems::loadDefaults(const TDataDef& definitions) {
    loadDefaults(definitions.store());
}

bool inTimeRect(int hour, int startHour, int endHour) {
    if (endHour >= startHour) return startHour <= hour && hour <= endHour;
    return !(endHour < hour && hour < startHour);
}
