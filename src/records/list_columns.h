#pragma once
// The programme list's column sets and the grid's channel columns.

#include <memory>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TConfigChannelItems;
class TDataDef;
class TDataSave;

// Column kinds of the programme list.
enum TvColumnMode : int {
    kColumnReserved = 0,
    kColumnExtended = 1,
    kColumnDate = 2,
    kColumnStart = 3,
    kColumnLength = 4,
    kColumnChannel = 5,
    kColumnMarks = 6,
    kColumnTitle = 7,
    kColumnTalkNo = 8,
    kColumnTalkMax = 9,
    kColumnGenru = 10,
};

class TDataListViewTvColumnItem final {
public:
    int width = 50;  // pixels
    int mode = 0;    // TvColumnMode
    SjisString caption;
    SjisString comment;  // description shown when configuring

    void assign(const TDataListViewTvColumnItem& other) { *this = other; }
    bool operator==(const TDataListViewTvColumnItem&) const = default;
    // Keys "Comment", "Caption", "Mode", "Width"; a missing key keeps the value.
    void readFrom(const TStringListEx& record);
    void writeTo(TStringListEx& record) const;
};

class TDataListViewTvColumnItems final {
public:
    TDataListViewTvColumnItems() = default;
    TDataListViewTvColumnItems(const TDataListViewTvColumnItems&) = delete;
    TDataListViewTvColumnItems& operator=(const TDataListViewTvColumnItems&) = delete;

    TDataListViewTvColumnItem& add();
    void remove(int i);
    // Moves column `from` to position `to`.
    void move(int from, int to);
    void clear() { items_.clear(); }
    void assign(const TDataListViewTvColumnItems& other);
    bool sameAs(const TDataListViewTvColumnItems& other) const;
    int count() const { return static_cast<int>(items_.size()); }
    TDataListViewTvColumnItem& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TDataListViewTvColumnItem& item(int i) const {
        return *items_.at(static_cast<size_t>(i));
    }

    // define.ini section "TvColumn": clears, then per line comment, caption, mode, width.
    void loadDefaults(const TStringListKey& definitions);
    // config.ini section "TvColumnPro": when present its records replace all columns.
    bool loadUser(const TStringListKey& store);
    void saveUser(TStringListKey& store) const;

private:
    std::vector<std::unique_ptr<TDataListViewTvColumnItem>> items_;
};

// A column set of the programme list with its font size.
class TDataListViewTv final {
public:
    static constexpr int kDefaultFontSize = 12;

    TDataListViewTv() = default;
    // The defaults, from define.ini.
    explicit TDataListViewTv(const TDataDef& definitions);
    // The user's set: a copy of `defaults` overlaid from the settings store, and written
    // back into it at destruction.
    TDataListViewTv(const TDataListViewTv& defaults, TDataSave& store);
    ~TDataListViewTv();
    TDataListViewTv(const TDataListViewTv&) = delete;
    TDataListViewTv& operator=(const TDataListViewTv&) = delete;

    TDataListViewTvColumnItems columns;
    int listFontSize = kDefaultFontSize;

    void loadDefaults(const TStringListKey& definitions);
    // Columns from "TvColumnPro", font size from "TvColumnRoot"; false when neither exists.
    bool loadUser(const TStringListKey& store);
    void saveUser(TStringListKey& store) const;
    void assign(const TDataListViewTv& other);

private:
    TDataSave* store_ = nullptr;
};

// The channel columns of the programme grid, in display order.
class TDataListTvScheduleItems final {
public:
    TDataListTvScheduleItems() = default;
    // Every visible channel, then the user's order from the settings store.
    TDataListTvScheduleItems(const TConfigChannelItems& channels, const TStringListKey& store);
    TDataListTvScheduleItems(const TDataListTvScheduleItems&) = delete;
    TDataListTvScheduleItems& operator=(const TDataListTvScheduleItems&) = delete;

    void add(int channel) { items_.push_back(channel); }
    int item(int i) const { return items_.at(static_cast<size_t>(i)); }
    int count() const { return static_cast<int>(items_.size()); }
    void remove(int i);
    void move(int from, int to);
    void clear() { items_.clear(); }
    void assign(const TDataListTvScheduleItems& other) { items_ = other.items_; }
    bool operator==(const TDataListTvScheduleItems& other) const { return items_ == other.items_; }

    // Every channel whose Visible flag is set, in table order.
    void setDefault(const TConfigChannelItems& channels);
    // Section "TvColumnSch" ("Value" per column) replaces the list; indexes outside the
    // channel table are dropped. False without change when the section is missing.
    bool loadUser(const TStringListKey& store, int channelCount);
    void saveUser(TStringListKey& store) const;

private:
    std::vector<int> items_;
};
