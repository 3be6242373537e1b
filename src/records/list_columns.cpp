/*
 * Builds, edits and stores the programme list's column sets and the grid's channel order. Column
 * defaults come from define.ini's TvColumn section. The user's columns, list font size and grid
 * order live in the settings store under TvColumnPro, TvColumnRoot and TvColumnSch; each section
 * is rewritten whole on save. A ListColumnSet built with a settings file copies the defaults,
 * overlays the stored values and writes itself back when destroyed. GridColumns holds
 * channel-table indexes: it starts from the visible channels and is replaced by the stored order
 * when one exists.
 */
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

void ListColumn::readFrom(const KeyedRecord& record) {
    // Reading into the current values keeps them for any key the record lacks, which is how a
    // stored column can omit fields.
    comment = record.readString("Comment", comment);
    caption = record.readString("Caption", caption);
    mode = record.readInteger("Mode", mode);
    width = record.readInteger("Width", width);
}

void ListColumn::writeTo(KeyedRecord& record) const {
    record.writeString("Comment", comment);
    record.writeString("Caption", caption);
    record.writeInteger("Mode", mode);
    record.writeInteger("Width", width);
}

ListColumn& ListColumns::add() {
    items_.push_back(std::make_unique<ListColumn>());
    return *items_.back();
}

void ListColumns::remove(int i) {
    if (i < 0 || i >= count()) return;
    items_.erase(items_.begin() + i);
}

void ListColumns::move(int from, int to) { moveItem(items_, from, to); }

void ListColumns::assign(const ListColumns& other) {
    if (&other == this) return;
    clear();
    // Each column is copied into a new element, so the two sets never share column objects.
    for (const auto& column : other.items_) add().assign(*column);
}

bool ListColumns::sameAs(const ListColumns& other) const {
    if (count() != other.count()) return false;
    for (int i = 0; i < count(); ++i)
        if (!(item(i) == other.item(i))) return false;
    return true;
}

void ListColumns::loadDefaults(const SectionedText& definitions) {
    clear();
    const KeyedRecord* section = definitions.section(kColumnDefaults);
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        KeyedRecord fields;
        fields.splitFields(line);
        ListColumn& column = add();
        // Fields are positional in define.ini (comment, caption, mode, width), unlike the keyed
        // records of the user's section.
        column.comment = fields.takeFirstString();
        column.caption = fields.takeFirstString();
        column.mode = fields.takeFirstInteger();
        column.width = fields.takeFirstInteger();
    }
}

bool ListColumns::loadUser(const SectionedText& store) {
    const KeyedRecord* section = store.section(kColumnUser);
    // A missing section returns false and keeps the current columns, normally the defaults. A
    // present but empty section leaves no columns at all.
    if (!section) return false;
    clear();
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        KeyedRecord record;
        record.splitFields(line);
        // Each record starts from a fresh default column, so its missing keys fall back to width
        // 50, mode 0 and empty text, not to the matching default column.
        add().readFrom(record);
    }
    return true;
}

void ListColumns::saveUser(SectionedText& store) const {
    std::vector<SjisString> lines;
    for (const auto& column : items_) {
        KeyedRecord record;
        column->writeTo(record);
        lines.push_back(record.joinFields());
    }
    // The whole section is replaced, so deleted columns do not survive in the store.
    store.setSection(kColumnUser, lines);
}

ListColumnSet::ListColumnSet(const DefinitionsFile& definitions) {
    loadDefaults(definitions.store());
}

ListColumnSet::ListColumnSet(const ListColumnSet& defaults, SettingsFile& store) : store_(&store) {
    // The defaults are copied first, then overlaid, so a store without the user sections yields
    // exactly the defaults.
    assign(defaults);
    loadUser(store.store());
}

ListColumnSet::~ListColumnSet() {
    // Only sets built with a settings file have store_ set; default sets built from define.ini are
    // never written back.
    if (store_) saveUser(store_->store());
}

void ListColumnSet::loadDefaults(const SectionedText& definitions) {
    columns.loadDefaults(definitions);
}

bool ListColumnSet::loadUser(const SectionedText& store) {
    bool columnsFound = columns.loadUser(store);
    const KeyedRecord* root = store.section(kColumnRoot);
    // A missing ListFontSize key keeps the copied font size.
    if (root) listFontSize = root->readInteger("ListFontSize", listFontSize);
    // True when either section was found, even if the other was missing.
    return columnsFound || root;
}

void ListColumnSet::saveUser(SectionedText& store) const {
    columns.saveUser(store);
    KeyedRecord root;
    root.writeInteger("ListFontSize", listFontSize);
    store.setSection(kColumnRoot, root);
}

void ListColumnSet::assign(const ListColumnSet& other) {
    if (&other == this) return;
    columns.assign(other.columns);
    listFontSize = other.listFontSize;
}

// --- grid columns

GridColumns::GridColumns(const ChannelTable& channels, const SectionedText& store) {
    reload(channels, store);
}

void GridColumns::reload(const ChannelTable& channels, const SectionedText& store) {
    // The visible channels come first, so a store without TvColumnSch still gives every visible
    // channel.
    setDefault(channels);
    loadUser(store, channels.count());
}

void GridColumns::remove(int i) {
    if (i < 0 || i >= count()) return;
    items_.erase(items_.begin() + i);
}

void GridColumns::move(int from, int to) { moveItem(items_, from, to); }

void GridColumns::setDefault(const ChannelTable& channels) {
    items_.clear();
    for (int i = 0; i < channels.count(); ++i)
        if (channels.item(i).visible) items_.push_back(i);
}

bool GridColumns::loadUser(const SectionedText& store, int channelCount) {
    const KeyedRecord* section = store.section(kGridColumns);
    if (!section) return false;
    items_.clear();
    // Stored entries may repeat a channel or omit visible ones; both are kept exactly as stored.
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        KeyedRecord record;
        record.splitFields(line);
        // A record without Value reads as channel 0, which is kept whenever the table has any
        // channel.
        int channel = record.readInteger("Value", 0);
        // A negative index would address no channel list either.
        if (channel >= 0 && channel < channelCount) items_.push_back(channel);
    }
    return true;
}

void GridColumns::saveUser(SectionedText& store) const {
    std::vector<SjisString> lines;
    for (int channel : items_) {
        KeyedRecord record;
        record.writeInteger("Value", channel);
        lines.push_back(record.joinFields());
    }
    // The order is saved as channel indexes, so it stays valid only while the channel table keeps
    // its order.
    store.setSection(kGridColumns, lines);
}
