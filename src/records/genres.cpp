#include "records/genres.h"

#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"

namespace {

constexpr int kGenruVersion = 0;

}  // namespace

TDataGenruItem& TDataGenruItems::Add() {
    items_.push_back(std::make_unique<TDataGenruItem>());
    return *items_.back();
}

int TDataGenruItems::IndexOf(std::string_view genre) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->GenruTvStr == genre) return static_cast<int>(i);
    return -1;
}

int TDataGenruItems::Lookup(std::string_view genre) const {
    int i = IndexOf(genre);
    return i < 0 ? -1 : items_[static_cast<size_t>(i)]->GenruRdNo;
}

void TDataGenruItems::Upsert(const TStringListEx& record) {
    TDataGenruItem read;
    read.GenruTvStr = record.ReadString("GenruTvStr", read.GenruTvStr);
    read.GenruRdNo = record.ReadInteger("GenruRdNo", read.GenruRdNo);
    int i = IndexOf(read.GenruTvStr);
    if (i >= 0)
        items_[static_cast<size_t>(i)]->GenruRdNo = read.GenruRdNo;
    else
        Add().Assign(read);
}

void TDataGenruItems::Assign(const TDataGenruItems& other) {
    if (&other == this) return;
    Clear();
    for (const auto& e : other.items_) Add().Assign(*e);
}

bool TDataGenruItems::SameAs(const TDataGenruItems& other) const {
    if (Count() != other.Count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->GenruTvStr != other.items_[i]->GenruTvStr ||
            items_[i]->GenruRdNo != other.items_[i]->GenruRdNo)
            return false;
    return true;
}

void TDataGenruItems::LoadDefaults(const TStringListKey& definitions) {
    Clear();
    const TStringListEx* section = definitions.Section("Genru");
    if (!section) return;
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.SplitFields(line);
        TDataGenruItem& item = Add();
        item.GenruTvStr = fields.TakeFirstString();
        item.GenruRdNo = fields.TakeFirstInteger();
    }
}

void TDataGenruItems::LoadDefaults(const TDataDef& definitions) {
    LoadDefaults(definitions.Store());
}

int TDataGenruItems::LoadFromSection(const TStringListEx* section) {
    if (!section || section->ReadInteger("Version", -1) != kGenruVersion) return 2;
    for (size_t i = 1; i < section->Lines.size(); ++i) {
        if (section->Lines[i].empty()) continue;
        TStringListEx record;
        record.SplitFields(section->Lines[i]);
        Upsert(record);
    }
    return 4;
}

int TDataGenruItems::LoadLegacyFile(const std::filesystem::path& folder) {
    if (!FileExistsNoCase(folder, "Genru.txt")) return 1;
    TStringListEx file(ReadFileLines(FindFileNoCase(folder, "Genru.txt")));
    if (file.TakeFirstInteger() != kGenruVersion) return 2;
    for (const SjisString& line : file.Lines) {
        if (line.empty()) continue;
        TStringListEx record;
        record.SplitFields(line);
        Upsert(record);
    }
    return 4;
}

void TDataGenruItems::SaveToSection(TStringListEx& lines) const {
    lines.Clear();
    lines.WriteInteger("Version", kGenruVersion);
    for (const auto& e : items_) {
        TStringListEx record;
        record.WriteString("GenruTvStr", e->GenruTvStr);
        record.WriteInteger("GenruRdNo", e->GenruRdNo);
        lines.Add(record.JoinFields());
    }
}

void TDataTimeRectItems::LoadDefaults(const TStringListKey& definitions) {
    items_.clear();
    const TStringListEx* section = definitions.Section("TimeRect");
    if (!section) return;
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.SplitFields(line);
        auto item = std::make_unique<TDataTimeRectItem>();
        item->Name = fields.TakeFirstString();
        item->StartHour = fields.TakeFirstInteger();
        item->EndHour = fields.TakeFirstInteger();
        items_.push_back(std::move(item));
    }
}

void TDataTimeRectItems::LoadDefaults(const TDataDef& definitions) {
    LoadDefaults(definitions.Store());
}

bool InTimeRect(int hour, int startHour, int endHour) {
    if (endHour >= startHour) return startHour <= hour && hour <= endHour;
    return !(endHour < hour && hour < startHour);
}
