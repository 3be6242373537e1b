/*
 * Holds the guide search pieces: a substring test aware of Shift JIS characters, the guide view's
 * search filter, the search history, the search engine list, the list view's columns and font
 * size, and the schedule grid's channel columns. The history, list view and grid read their user
 * section when built. The history, and a list view built with a store, write their section back
 * when destroyed. The engine list and the column defaults come from the definitions. Each section
 * line is one record: either fields taken in order, or keyed fields.
 */
#include "guide/search.h"

#include <algorithm>

#include "guide/genru.h"
#include "guide/tv_item.h"
#include "net/scan.h"
#include "store/channel.h"
#include "store/data_store.h"
#include "store/files.h"

namespace {

constexpr const char* kHistSection = "SearchHist";
constexpr const char* kHistLegacyFile = "searchhist.txt";
constexpr const char* kEngineSection = "SearchEngine";
constexpr const char* kColumnDefaults = "TvColumn";
constexpr const char* kColumnUser = "TvColumnPro";
constexpr const char* kColumnRoot = "TvColumnRoot";
constexpr const char* kGridColumns = "TvColumnSch";

// A byte in 0x81–0x9F or 0xE0–0xFC starts a two-byte Shift JIS character; any other byte is a
// character of its own.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A line that would read back as a section header, or as several lines, cannot be
// kept as one plain line of a section.
bool FitsOnSectionLine(const SjisString& text) {
    // "[TvRead]" is rejected; a text of two bytes or fewer is kept even if it starts with "[".
    if (text.size() > 2 && text.front() == '[') return false;
    return text.find_first_of("\r\n") == SjisString::npos;
}

template <typename T>
void MoveItem(std::vector<T>& items, int from, int to) {
    auto size = static_cast<int>(items.size());
    // Out-of-range or equal indices leave the vector unchanged. Example: {a, b, c, d} moved from 0
    // to 2 erases a to give {b, c, d}, then inserts it to give {b, c, a, d}.
    if (from < 0 || from >= size || to < 0 || to >= size || from == to) return;
    T moved = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(moved));
}

}  // namespace

bool SjisContains(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    size_t boundary = 0;  // a character boundary at or after the last examined position
    // find can hit a trail byte of a two-byte character. Hits only increase, so `boundary` walks
    // forward by whole characters and never re-walks. Example: bytes {0x83, 0x41} with needle "A"
    // hit at 1, `boundary` steps 0→2, and there is no match.
    for (size_t hit = text.find(needle); hit != std::string_view::npos;
         hit = text.find(needle, hit + 1)) {
        while (boundary < hit)
            boundary += IsLead(static_cast<unsigned char>(text[boundary])) ? 2 : 1;
        if (boundary == hit) return true;
    }
    return false;
}

// --- TDataSearchTv

TDataSearchTv::TDataSearchTv(const TDataGenruItems& genres, const TDataTimeRectItems& timeBands)
    : genres_(genres), timeBands_(timeBands) {}

void TDataSearchTv::Changed() {
    if (OnChange) OnChange(*this);
}

void TDataSearchTv::SetGenreNo(int value) {
    if (value == genreNo_) return;
    genreNo_ = value;
    Changed();
}

void TDataSearchTv::SetChannelIndex(int value) {
    if (value == channelIndex_) return;
    channelIndex_ = value;
    Changed();
}

void TDataSearchTv::SetTimeBandIndex(int value) {
    if (value == timeBandIndex_) return;
    timeBandIndex_ = value;
    Changed();
}

void TDataSearchTv::SetKeyword(const SjisString& value) {
    if (value == keyword_) return;
    keyword_ = value;
    Changed();
}

void TDataSearchTv::SetNewOrFinal(int value) {
    if (value == newOrFinal_) return;
    newOrFinal_ = value;
    Changed();
}

void TDataSearchTv::Reset() {
    genreNo_ = channelIndex_ = timeBandIndex_ = newOrFinal_ = -1;
    keyword_.clear();
}

bool TDataSearchTv::Accepts(const TDataTvItem& p) const {
    if (channelIndex_ != -1 && p.Channel != channelIndex_) return false;
    // Values of newOrFinal other than 0 and 1 set no condition.
    if (newOrFinal_ == 0 && !p.Status.Value(MarkTalkFirst)) return false;
    if (newOrFinal_ == 1 && !p.Status.Value(MarkTalkLast)) return false;
    // An index that names no band sets no condition.
    if (timeBandIndex_ >= 0 && timeBandIndex_ < timeBands_.Count() &&
        !InTimeRect(p.DateTimeStart.Hou, timeBands_.Item(timeBandIndex_)))
        return false;
    // The genre condition compares the user's mapping of the programme's genre text.
    if (genreNo_ != -1 && genres_.Lookup(p.GenruStr) != genreNo_) return false;
    if (!keyword_.empty() && !SjisContains(p.Title, keyword_) && !SjisContains(p.Comment, keyword_))
        return false;
    return true;
}

// --- TDataSearchHist

TDataSearchHist::TDataSearchHist(TDataSave& store) : store_(&store) {
    // A legacy file takes priority and is deleted once read, so later starts use the section; if
    // reading it throws FileError, the section is loaded instead.
    if (FileExistsNoCase(store.Folder(), kHistLegacyFile)) {
        try {
            SetLines(ReadFileLines(FindFileNoCase(store.Folder(), kHistLegacyFile)));
            DeleteFileNoCase(store.Folder(), kHistLegacyFile);
            return;
        } catch (const FileError&) {
            // An unreadable old file is left alone; the section still holds a history.
        }
    }
    LoadUser(store.Store());
}

TDataSearchHist::~TDataSearchHist() {
    // The history is written back into its section when the object is destroyed.
    if (store_) SaveUser(store_->Store());
}

void TDataSearchHist::Add(const SjisString& text) {
    if (text.empty()) return;
    // Equal entries are removed first, so a repeated search moves to the front: {b, a, c} plus a
    // gives {a, b, c}. The oldest entry falls off past kMaxCount.
    std::erase(items_, text);
    items_.insert(items_.begin(), text);
    if (Count() > kMaxCount) items_.pop_back();
}

void TDataSearchHist::SetLines(const std::vector<SjisString>& lines) {
    items_.clear();
    for (const SjisString& line : lines) {
        if (line.empty()) continue;
        // Empty lines are skipped, and only the first kMaxCount non-empty lines are kept.
        if (Count() >= kMaxCount) break;
        items_.push_back(line);
    }
}

bool TDataSearchHist::LoadUser(const TStringListKey& store) {
    const TStringListEx* section = store.Section(kHistSection);
    if (!section) return false;
    SetLines(section->Lines);
    return true;
}

void TDataSearchHist::SaveUser(TStringListKey& store) const {
    std::vector<SjisString> lines;
    for (const SjisString& text : items_)
        if (FitsOnSectionLine(text)) lines.push_back(text);
    store.SetSection(kHistSection, lines);
}

// --- TDataSearchEngineItems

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
        // Fields are taken in order: caption, URL prefix, URL suffix, start page text and
        // shortcut.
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
    // The URL is the prefix, then the URL-encoded title, then the suffix.
    return e.UrlPrefix + UrlEncode(title) + e.UrlSuffix;
}

// --- columns

void TDataListViewTvColumnItem::ReadFrom(const TStringListEx& record) {
    // Each key that is missing keeps the field's current value.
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

void TDataListViewTvColumnItems::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
}

void TDataListViewTvColumnItems::Move(int from, int to) { MoveItem(items_, from, to); }

void TDataListViewTvColumnItems::Assign(const TDataListViewTvColumnItems& other) {
    // Without this guard, Clear would empty `other` before it is copied.
    if (&other == this) return;
    Clear();
    for (const auto& column : other.items_) Add().Assign(*column);
}

bool TDataListViewTvColumnItems::SameAs(const TDataListViewTvColumnItems& other) const {
    // Columns are equal only in the same order, compared one by one.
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
        // Default lines hold positional fields, unlike the keyed records of the user section.
        column.Comment = fields.TakeFirstString();
        column.Caption = fields.TakeFirstString();
        column.Mode = fields.TakeFirstInteger();
        column.Width = fields.TakeFirstInteger();
    }
}

bool TDataListViewTvColumnItems::LoadUser(const TStringListKey& store) {
    const TStringListEx* section = store.Section(kColumnUser);
    // Without a user section the columns stay as they were, and false is returned.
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
    // The user's copy starts from the defaults, and any user sections then override them.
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
    bool columns = Columns.LoadUser(store);
    const TStringListEx* root = store.Section(kColumnRoot);
    if (root) ListFontSize = root->ReadInteger("ListFontSize", ListFontSize);
    // The result is true when either section was present.
    return columns || root;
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

void TDataListTvScheduleItems::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
}

void TDataListTvScheduleItems::Move(int from, int to) { MoveItem(items_, from, to); }

void TDataListTvScheduleItems::SetDefault(const TConfigChannelItems& channels) {
    items_.clear();
    // By default the columns are the visible channels' indices, in table order.
    for (int i = 0; i < channels.Count(); ++i)
        if (channels.Item(i).Visible) items_.push_back(i);
}

bool TDataListTvScheduleItems::LoadUser(const TStringListKey& store, int channelCount) {
    const TStringListEx* section = store.Section(kGridColumns);
    // A missing section keeps the defaults, while a present but empty one leaves no columns.
    if (!section) return false;
    items_.clear();
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;
        TStringListEx record;
        record.SplitFields(line);
        // A line without "Value" reads as channel 0.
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
