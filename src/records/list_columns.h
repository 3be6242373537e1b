#pragma once
// The programme list's column sets and the grid's channel columns.

#include <memory>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class ChannelTable;
class DefinitionsFile;
class SettingsFile;

// Column kinds of the programme list.
enum ColumnKind : int {
    kColumnReserved = 0,
    kColumnExtended = 1,
    kColumnDate = 2,
    kColumnStart = 3,
    kColumnLength = 4,
    kColumnChannel = 5,
    kColumnMarks = 6,
    kColumnTitle = 7,
    kColumnEpisodeNumber = 8,
    kColumnEpisodeCount = 9,
    kColumnGenre = 10,
};

class ListColumn final {
public:
    int width = 50;  // pixels
    int mode = 0;    // TvColumnMode
    SjisString caption;
    SjisString comment;  // description shown when configuring

    void assign(const ListColumn& other) { *this = other; }
    bool operator==(const ListColumn&) const = default;
    // Keys "Comment", "Caption", "Mode", "Width"; a missing key keeps the value.
    void readFrom(const KeyedRecord& record);
    void writeTo(KeyedRecord& record) const;
};

class ListColumns final {
public:
    ListColumns() = default;
    ListColumns(const ListColumns&) = delete;
    ListColumns& operator=(const ListColumns&) = delete;

    ListColumn& add();
    void remove(int i);
    // Moves column `from` to position `to`.
    void move(int from, int to);
    void clear() { items_.clear(); }
    void assign(const ListColumns& other);
    bool sameAs(const ListColumns& other) const;
    int count() const { return static_cast<int>(items_.size()); }
    ListColumn& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const ListColumn& item(int i) const { return *items_.at(static_cast<size_t>(i)); }

    // define.ini section "TvColumn": clears, then per line comment, caption, mode, width.
    void loadDefaults(const SectionedText& definitions);
    // config.ini section "TvColumnPro": when present its records replace all columns.
    bool loadUser(const SectionedText& store);
    void saveUser(SectionedText& store) const;

private:
    std::vector<std::unique_ptr<ListColumn>> items_;
};

// A column set of the programme list with its font size.
class ListColumnSet final {
public:
    static constexpr int kDefaultFontSize = 12;

    ListColumnSet() = default;
    // The defaults, from define.ini.
    explicit ListColumnSet(const DefinitionsFile& definitions);
    // The user's set: a copy of `defaults` overlaid from the settings store, and written
    // back into it at destruction.
    ListColumnSet(const ListColumnSet& defaults, SettingsFile& store);
    ~ListColumnSet();
    ListColumnSet(const ListColumnSet&) = delete;
    ListColumnSet& operator=(const ListColumnSet&) = delete;

    ListColumns columns;
    int listFontSize = kDefaultFontSize;

    void loadDefaults(const SectionedText& definitions);
    // Columns from "TvColumnPro", font size from "TvColumnRoot"; false when neither exists.
    bool loadUser(const SectionedText& store);
    void saveUser(SectionedText& store) const;
    void assign(const ListColumnSet& other);

private:
    SettingsFile* store_ = nullptr;
};

// The channel columns of the programme grid, in display order.
class GridColumns final {
public:
    GridColumns() = default;
    // Every visible channel, then the user's order from the settings store.
    GridColumns(const ChannelTable& channels, const SectionedText& store);
    // The list as a start with this channel table would have it.
    void reload(const ChannelTable& channels, const SectionedText& store);
    GridColumns(const GridColumns&) = delete;
    GridColumns& operator=(const GridColumns&) = delete;

    void add(int channel) { items_.push_back(channel); }
    int item(int i) const { return items_.at(static_cast<size_t>(i)); }
    int count() const { return static_cast<int>(items_.size()); }
    void remove(int i);
    void move(int from, int to);
    void clear() { items_.clear(); }
    void assign(const GridColumns& other) { items_ = other.items_; }
    bool operator==(const GridColumns& other) const { return items_ == other.items_; }

    // Every channel whose Visible flag is set, in table order.
    void setDefault(const ChannelTable& channels);
    // Section "TvColumnSch" ("Value" per column) replaces the list; indexes outside the
    // channel table are dropped. False without change when the section is missing.
    bool loadUser(const SectionedText& store, int channelCount);
    void saveUser(SectionedText& store) const;

private:
    std::vector<int> items_;
};
