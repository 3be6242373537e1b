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
void moveItem(std::vector<T>& items, int from, int to) {
    auto size = static_cast<int>(items.size());
    if (from < 0 || from >= size || to < 0 || to >= size || from == to) return;
    T moved = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(moved));
}

}  // namespace

void TDataListViewTvColumnItem::readFrom(const TStringListEx& record) {
    comment = record.readString("Comment", comment);
    caption = record.readString("Caption", caption);
    mode = record.readInteger("Mode", mode);
    width = record.readInteger("Width", width);
}

void TDataListViewTvColumnItem::writeTo(TStringListEx& record) const {
    record.writeString("Comment", comment);
    record.writeString("Caption", caption);
    record.writeInteger("Mode", mode);
    record.writeInteger("Width", width);
}

TDataListViewTvColumnItem& TDataListViewTvColumnItems::add() {
    items_.push_back(std::make_unique<TDataListViewTvColumnItem>());
    return *items_.back();
}

void TDataListViewTvColumnItems::remove(int i) {
    if (i < 0 || i >= count()) return;
    items_.erase(items_.begin() + i);
}

void TDataListViewTvColumnItems::move(int from, int to) { moveItem(items_, from, to); }

void TDataListViewTvColumnItems::assign(const TDataListViewTvColumnItems& other) {
    if (&other == this) return;
    clear();
    for (const auto& column : other.items_) add().assign(*column);
}

bool TDataListViewTvColumnItems::sameAs(const TDataListViewTvColumnItems& other) const {
    if (count() != other.count()) return false;
    for (int i = 0; i < count(); ++i)
        if (!(item(i) == other.item(i))) return false;
    return true;
}

void TDataListViewTvColumnItems::loadDefaults(const TStringListKey& definitions) {
    clear();
    const TStringListEx* section = definitions.section(kColumnDefaults);
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        TStringListEx fields;
        fields.splitFields(line);
        TDataListViewTvColumnItem& column = add();
        column.comment = fields.takeFirstString();
        column.caption = fields.takeFirstString();
        column.mode = fields.takeFirstInteger();
        column.width = fields.takeFirstInteger();
    }
}

bool TDataListViewTvColumnItems::loadUser(const TStringListKey& store) {
    const TStringListEx* section = store.section(kColumnUser);
    if (!section) return false;
    clear();
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        TStringListEx record;
        record.splitFields(line);
        add().readFrom(record);
    }
    return true;
}

void TDataListViewTvColumnItems::saveUser(TStringListKey& store) const {
    std::vector<SjisString> lines;
    for (const auto& column : items_) {
        TStringListEx record;
        column->writeTo(record);
        lines.push_back(record.joinFields());
    }
    store.setSection(kColumnUser, lines);
}

TDataListViewTv::TDataListViewTv(const TDataDef& definitions) { loadDefaults(definitions.store()); }

TDataListViewTv::TDataListViewTv(const TDataListViewTv& defaults, TDataSave& store)
    : store_(&store) {
    assign(defaults);
    loadUser(store.store());
}

TDataListViewTv::~TDataListViewTv() {
    if (store_) saveUser(store_->store());
}

void TDataListViewTv::loadDefaults(const TStringListKey& definitions) {
    columns.loadDefaults(definitions);
}

bool TDataListViewTv::loadUser(const TStringListKey& store) {
    bool columnsFound = columns.loadUser(store);
    const TStringListEx* root = store.section(kColumnRoot);
    if (root) listFontSize = root->readInteger("ListFontSize", listFontSize);
    return columnsFound || root;
}

void TDataListViewTv::saveUser(TStringListKey& store) const {
    columns.saveUser(store);
    TStringListEx root;
    root.writeInteger("ListFontSize", listFontSize);
    store.setSection(kColumnRoot, root);
}

void TDataListViewTv::assign(const TDataListViewTv& other) {
    if (&other == this) return;
    columns.assign(other.columns);
    listFontSize = other.listFontSize;
}

// --- grid columns

TDataListTvScheduleItems::TDataListTvScheduleItems(const TConfigChannelItems& channels,
                                                   const TStringListKey& store) {
    setDefault(channels);
    loadUser(store, channels.count());
}

void TDataListTvScheduleItems::remove(int i) {
    if (i < 0 || i >= count()) return;
    items_.erase(items_.begin() + i);
}

void TDataListTvScheduleItems::move(int from, int to) { moveItem(items_, from, to); }

void TDataListTvScheduleItems::setDefault(const TConfigChannelItems& channels) {
    items_.clear();
    for (int i = 0; i < channels.count(); ++i)
        if (channels.item(i).visible) items_.push_back(i);
}

bool TDataListTvScheduleItems::loadUser(const TStringListKey& store, int channelCount) {
    const TStringListEx* section = store.section(kGridColumns);
    if (!section) return false;
    items_.clear();
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        TStringListEx record;
        record.splitFields(line);
        int channel = record.readInteger("Value", 0);
        // A negative index would address no channel list either.
        if (channel >= 0 && channel < channelCount) items_.push_back(channel);
    }
    return true;
}

void TDataListTvScheduleItems::saveUser(TStringListKey& store) const {
    std::vector<SjisString> lines;
    for (int channel : items_) {
        TStringListEx record;
        record.writeInteger("Value", channel);
        lines.push_back(record.joinFields());
    }
    store.setSection(kGridColumns, lines);
}
