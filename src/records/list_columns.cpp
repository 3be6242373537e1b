#include "records/list_columns.h"

#include <algorithm>

#include "records/channel_table.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"

namespace {

constexpr const char* kColumnDefaults = "TvColumn";
constexpr const char* kColumnUser = "TvColumnPro";
constexpr const char* kColumnRoot = "TvColumnRoot";
constexpr const char* kGridColumns = "TvColumnSch";

template <typename T>
void MoveItem(std::vector<T>& items, int from, int to) {
    auto size = static_cast<int>(items.size());
    if (from < 0 || from >= size || to < 0 || to >= size || from == to) return;
    T moved = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(moved));
}

}  // namespace

void TDataListViewTvColumnItem::ReadFrom(const TStringListEx& record) {
    Comment = record.ReadString("Comment", Comment);
    Caption = record.ReadString("Caption", Caption);
    Mode = record.ReadInteger("Mode", Mode);
    Width = record.ReadInteger("Width", Width);
}

void TDataListViewTvColumnItem::WriteTo(TStringListEx& record) const {
    record.WriteString("Comment", Comment);
    record.WriteString("Caption", Caption);
    record.WriteInteger("Mode", Mode);
    record.WriteInteger("Width", Width);
}

TDataListViewTvColumnItem& TDataListViewTvColumnItems::Add() {
    items_.push_back(std::make_unique<TDataListViewTvColumnItem>());
    return *items_.back();
}

void TDataListViewTvColumnItems::Remove(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
}

void TDataListViewTvColumnItems::Move(int from, int to) { MoveItem(items_, from, to); }

void TDataListViewTvColumnItems::Assign(const TDataListViewTvColumnItems& other) {
    if (&other == this) return;
    Clear();
    for (const auto& column : other.items_) Add().Assign(*column);
}

bool TDataListViewTvColumnItems::SameAs(const TDataListViewTvColumnItems& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (!(Item(i) == other.Item(i))) return false;
    return true;
}

void TDataListViewTvColumnItems::LoadDefaults(const TStringListKey& definitions) {
    Clear();
    const TStringListEx* section = definitions.Section(kColumnDefaults);
    if (!section) return;
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.SplitFields(line);
        TDataListViewTvColumnItem& column = Add();
        column.Comment = fields.TakeFirstString();
        column.Caption = fields.TakeFirstString();
        column.Mode = fields.TakeFirstInteger();
        column.Width = fields.TakeFirstInteger();
    }
}

bool TDataListViewTvColumnItems::LoadUser(const TStringListKey& store) {
    const TStringListEx* section = store.Section(kColumnUser);
    if (!section) return false;
    Clear();
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;
        TStringListEx record;
        record.SplitFields(line);
        Add().ReadFrom(record);
    }
    return true;
}

void TDataListViewTvColumnItems::SaveUser(TStringListKey& store) const {
    std::vector<SjisString> lines;
    for (const auto& column : items_) {
        TStringListEx record;
        column->WriteTo(record);
        lines.push_back(record.JoinFields());
    }
    store.SetSection(kColumnUser, lines);
}

TDataListViewTv::TDataListViewTv(const TDataDef& definitions) { LoadDefaults(definitions.Store()); }

TDataListViewTv::TDataListViewTv(const TDataListViewTv& defaults, TDataSave& store)
    : store_(&store) {
    Assign(defaults);
    LoadUser(store.Store());
}

TDataListViewTv::~TDataListViewTv() {
    if (store_) SaveUser(store_->Store());
}

void TDataListViewTv::LoadDefaults(const TStringListKey& definitions) {
    Columns.LoadDefaults(definitions);
}

bool TDataListViewTv::LoadUser(const TStringListKey& store) {
    bool columnsFound = Columns.LoadUser(store);
    const TStringListEx* root = store.Section(kColumnRoot);
    if (root) ListFontSize = root->ReadInteger("ListFontSize", ListFontSize);
    return columnsFound || root;
}

void TDataListViewTv::SaveUser(TStringListKey& store) const {
    Columns.SaveUser(store);
    TStringListEx root;
    root.WriteInteger("ListFontSize", ListFontSize);
    store.SetSection(kColumnRoot, root);
}

void TDataListViewTv::Assign(const TDataListViewTv& other) {
    if (&other == this) return;
    Columns.Assign(other.Columns);
    ListFontSize = other.ListFontSize;
}

// --- grid columns

TDataListTvScheduleItems::TDataListTvScheduleItems(const TConfigChannelItems& channels,
                                                   const TStringListKey& store) {
    SetDefault(channels);
    LoadUser(store, channels.Count());
}

void TDataListTvScheduleItems::Remove(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
}

void TDataListTvScheduleItems::Move(int from, int to) { MoveItem(items_, from, to); }

void TDataListTvScheduleItems::SetDefault(const TConfigChannelItems& channels) {
    items_.clear();
    for (int i = 0; i < channels.Count(); ++i)
        if (channels.Item(i).Visible) items_.push_back(i);
}

bool TDataListTvScheduleItems::LoadUser(const TStringListKey& store, int channelCount) {
    const TStringListEx* section = store.Section(kGridColumns);
    if (!section) return false;
    items_.clear();
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;
        TStringListEx record;
        record.SplitFields(line);
        int channel = record.ReadInteger("Value", 0);
        // A negative index would address no channel list either.
        if (channel >= 0 && channel < channelCount) items_.push_back(channel);
    }
    return true;
}

void TDataListTvScheduleItems::SaveUser(TStringListKey& store) const {
    std::vector<SjisString> lines;
    for (int channel : items_) {
        TStringListEx record;
        record.WriteInteger("Value", channel);
        lines.push_back(record.JoinFields());
    }
    store.SetSection(kGridColumns, lines);
}
