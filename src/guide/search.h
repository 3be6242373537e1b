#pragma once
// The small data objects behind the guide views: the programme filter, the keyword
// history, the web search engines, the programme list's column set and the grid's
// channel columns.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "store/keyed.h"
#include "store/sjis.h"

class TConfigChannelItems;
class TDataDef;
class TDataGenruItems;
class TDataSave;
class TDataTimeRectItems;
class TDataTvItem;

// Whether `needle` occurs in `text` starting on a character boundary: a byte match that
// begins on the trail byte of a double-byte character is not a match.
bool SjisContains(std::string_view text, std::string_view needle);

// The programme filter of one view. Every condition at its "any" value accepts all.
class TDataSearchTv final {
public:
    // `genres` is the user's genre mapping, `timeBands` the time band table.
    TDataSearchTv(const TDataGenruItems& genres, const TDataTimeRectItems& timeBands);
    TDataSearchTv(const TDataSearchTv&) = delete;
    TDataSearchTv& operator=(const TDataSearchTv&) = delete;

    // Raised by the setters only when a value really changed.
    std::function<void(TDataSearchTv& filter)> OnChange;

    int GenreNo() const { return genreNo_; }                // recorder genre, -1 any
    int ChannelIndex() const { return channelIndex_; }      // channel table index, -1 any
    int TimeBandIndex() const { return timeBandIndex_; }    // time band index, -1 any
    const SjisString& Keyword() const { return keyword_; }  // empty: any
    int NewOrFinal() const { return newOrFinal_; }          // -1 any, 0 new series, 1 final episode

    void SetGenreNo(int value);
    void SetChannelIndex(int value);
    void SetTimeBandIndex(int value);
    void SetKeyword(const SjisString& value);
    void SetNewOrFinal(int value);
    // Everything back to "any", without raising OnChange.
    void Reset();

    bool Accepts(const TDataTvItem& programme) const;

private:
    void Changed();

    const TDataGenruItems& genres_;
    const TDataTimeRectItems& timeBands_;
    int genreNo_ = -1;
    int channelIndex_ = -1;
    int timeBandIndex_ = -1;
    SjisString keyword_;
    int newOrFinal_ = -1;
};

// The search box's keywords, newest first, at most 20.
class TDataSearchHist final {
public:
    static constexpr int kMaxCount = 20;

    TDataSearchHist() = default;
    // Loads itself from the old "searchhist.txt" beside the program (deleted after
    // reading) or else from section "SearchHist"; writes the section back at destruction.
    explicit TDataSearchHist(TDataSave& store);
    ~TDataSearchHist();
    TDataSearchHist(const TDataSearchHist&) = delete;
    TDataSearchHist& operator=(const TDataSearchHist&) = delete;

    // Moves (or puts) the text to the top; an empty text changes nothing.
    void Add(const SjisString& text);
    const SjisString& Item(int i) const { return items_.at(static_cast<size_t>(i)); }
    int Count() const { return static_cast<int>(items_.size()); }

    // Section "SearchHist": false without change when it is missing.
    bool LoadUser(const TStringListKey& store);
    void SaveUser(TStringListKey& store) const;
    // Replaces the history with these lines (empty ones skipped, at most 20 kept).
    void SetLines(const std::vector<SjisString>& lines);

private:
    TDataSave* store_ = nullptr;
    std::vector<SjisString> items_;
};

class TDataSearchEngineItem final {
public:
    SjisString Caption;        // menu text
    SjisString UrlPrefix;      // address up to the title
    SjisString UrlSuffix;      // address after the title
    SjisString StartPageText;  // image shown on the start page while searching
    SjisString ShortCut;       // menu shortcut text, e.g. "Ctrl+G"
};

// The web search engines of define.ini's section "SearchEngine".
class TDataSearchEngineItems final {
public:
    TDataSearchEngineItems() = default;
    explicit TDataSearchEngineItems(const TDataDef& definitions);
    TDataSearchEngineItems(const TDataSearchEngineItems&) = delete;
    TDataSearchEngineItems& operator=(const TDataSearchEngineItems&) = delete;

    // Clears, then one engine per line: caption, prefix, suffix, start-page text,
    // shortcut. A missing section gives an empty table.
    void Load(const TStringListKey& definitions);
    int Count() const { return static_cast<int>(items_.size()); }
    const TDataSearchEngineItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    // Prefix + the title percent-encoded byte by byte + suffix.
    SjisString SearchUrl(int engine, std::string_view title) const;

private:
    std::vector<std::unique_ptr<TDataSearchEngineItem>> items_;
};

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
    int Width = 50;  // pixels
    int Mode = 0;    // TvColumnMode
    SjisString Caption;
    SjisString Comment;  // description shown when configuring

    void Assign(const TDataListViewTvColumnItem& other) { *this = other; }
    bool operator==(const TDataListViewTvColumnItem&) const = default;
    // Keys "Comment", "Caption", "Mode", "Width"; a missing key keeps the value.
    void ReadFrom(const TStringListEx& record);
    void WriteTo(TStringListEx& record) const;
};

class TDataListViewTvColumnItems final {
public:
    TDataListViewTvColumnItems() = default;
    TDataListViewTvColumnItems(const TDataListViewTvColumnItems&) = delete;
    TDataListViewTvColumnItems& operator=(const TDataListViewTvColumnItems&) = delete;

    TDataListViewTvColumnItem& Add();
    void Delete(int i);
    // Moves column `from` to position `to`.
    void Move(int from, int to);
    void Clear() { items_.clear(); }
    void Assign(const TDataListViewTvColumnItems& other);
    bool SameAs(const TDataListViewTvColumnItems& other) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TDataListViewTvColumnItem& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TDataListViewTvColumnItem& Item(int i) const {
        return *items_.at(static_cast<size_t>(i));
    }

    // define.ini section "TvColumn": clears, then per line comment, caption, mode, width.
    void LoadDefaults(const TStringListKey& definitions);
    // config.ini section "TvColumnPro": when present its records replace all columns.
    bool LoadUser(const TStringListKey& store);
    void SaveUser(TStringListKey& store) const;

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

    TDataListViewTvColumnItems Columns;
    int ListFontSize = kDefaultFontSize;

    void LoadDefaults(const TStringListKey& definitions);
    // Columns from "TvColumnPro", font size from "TvColumnRoot"; false when neither exists.
    bool LoadUser(const TStringListKey& store);
    void SaveUser(TStringListKey& store) const;
    void Assign(const TDataListViewTv& other);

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

    void Add(int channel) { items_.push_back(channel); }
    int Item(int i) const { return items_.at(static_cast<size_t>(i)); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Delete(int i);
    void Move(int from, int to);
    void Clear() { items_.clear(); }
    void Assign(const TDataListTvScheduleItems& other) { items_ = other.items_; }
    bool operator==(const TDataListTvScheduleItems& other) const { return items_ == other.items_; }

    // Every channel whose Visible flag is set, in table order.
    void SetDefault(const TConfigChannelItems& channels);
    // Section "TvColumnSch" ("Value" per column) replaces the list; indexes outside the
    // channel table are dropped. False without change when the section is missing.
    bool LoadUser(const TStringListKey& store, int channelCount);
    void SaveUser(TStringListKey& store) const;

private:
    std::vector<int> items_;
};
