#include "guide/guide_cache.h"

#include <algorithm>
#include <limits>

#include "records/channel_table.h"
#include "records/settings_file.h"
#include "base/files.h"

namespace {

constexpr const char* kFileName = "tvguide.txt";
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Starts that are real date-times are indexed by minute: for them stepping with carry
// is calendar arithmetic, so "within 5 minutes" is a distance of at most 5.
bool Indexable(const TDataTvDateTime& start) { return start.IsValidDateTime(); }

}  // namespace

TDataTvItemsEx::TDataTvItemsEx(const TDateTimeCtrl& now, ITimerFactory& timers,
                               const TConfigChannelItems& channels, std::filesystem::path folder)
    : now_(now),
      channelTable_(channels),
      folder_(std::move(folder)),
      loadTimer_(timers.CreateTimer()) {
    loadTimer_->SetInterval(kLoadIntervalMs);
    loadTimer_->SetEnabled(false);
    loadTimer_->OnTimer = [this] { OnLoadTimer(); };
}

TDataTvItemsEx::~TDataTvItemsEx() {
    loadTimer_->SetEnabled(false);
    loadTimer_->OnTimer = nullptr;
    if (loading_ || !modified_) return;
    try {
        Save();
    } catch (const std::exception& e) {
        if (OnSaveError) OnSaveError(e.what());
    }
}

void TDataTvItemsEx::Clear() {
    loadTimer_->SetEnabled(false);
    channels_.clear();
    loading_ = false;
    lines_.clear();
    lines_.shrink_to_fit();
    nextLine_ = 0;
    bool hadItems = !items_.empty();
    TDataTvItems::Clear();
    if (hadItems) OnItemDeleted.Broadcast(nullptr);
}

void TDataTvItemsEx::RebuildChannelLists() {
    channels_.clear();
    channels_.resize(static_cast<size_t>(channelTable_.Count()));
}

TDataTvItemsEx::ChannelIndex* TDataTvItemsEx::IndexOf(const TDataTvItem& item) {
    if (item.Channel < 0 || item.Channel >= ChannelListCount()) return nullptr;
    return &channels_[static_cast<size_t>(item.Channel)];
}

void TDataTvItemsEx::IndexStart(ChannelIndex& index, const TDataTvDateTime& start,
                                std::uint32_t pos) {
    if (Indexable(start)) {
        index.ByStart.emplace(start.LinearMinutes(), pos);
    } else {
        index.OddStarts.insert(
            std::lower_bound(index.OddStarts.begin(), index.OddStarts.end(), pos), pos);
    }
}

void TDataTvItemsEx::UnindexStart(ChannelIndex& index, const TDataTvDateTime& start,
                                  std::uint32_t pos) {
    if (Indexable(start)) {
        auto [first, last] = index.ByStart.equal_range(start.LinearMinutes());
        for (auto it = first; it != last; ++it) {
            if (it->second == pos) {
                index.ByStart.erase(it);
                return;
            }
        }
    } else {
        auto it = std::lower_bound(index.OddStarts.begin(), index.OddStarts.end(), pos);
        if (it != index.OddStarts.end() && *it == pos) index.OddStarts.erase(it);
    }
}

TDataTvItem& TDataTvItemsEx::AddItem(std::unique_ptr<TDataTvItem> item) {
    if (items_.empty()) RebuildChannelLists();
    item->SerialNo = serialNo_;
    serialNo_ = serialNo_ >= kLastSerialNo ? 0 : serialNo_ + 1;
    TDataTvItem& added = *item;
    auto pos = static_cast<std::uint32_t>(items_.size());
    items_.push_back(std::move(item));
    if (ChannelIndex* index = IndexOf(added)) {
        index->List.items_.push_back(&added);
        index->Positions.push_back(pos);
        IndexStart(*index, added.DateTimeStart, pos);
    }
    OnItemAdded.Broadcast(&added);
    return added;
}

int TDataTvItemsEx::FindSameProgrammeLinear(const TDataTvItem& incoming) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->IsSameProgramme(incoming, channelTable_)) return static_cast<int>(i);
    return -1;
}

int TDataTvItemsEx::FindSameProgramme(const TDataTvItem& incoming) const {
    int channel = incoming.Channel;
    // Outside the channel table nothing is the same programme.
    if (channel < 0 || channel >= channelTable_.Count()) return -1;
    // A channel added to the table after the lists were built has no list.
    if (channel >= ChannelListCount()) return FindSameProgrammeLinear(incoming);
    const ChannelIndex& index = channels_[static_cast<size_t>(channel)];
    if (!Indexable(incoming.DateTimeStart)) {
        for (std::uint32_t pos : index.Positions)
            if (items_[pos]->IsSameProgramme(incoming, channelTable_)) return static_cast<int>(pos);
        return -1;
    }
    // Every match starts within 5 minutes (CS channels) or at the same minute; the
    // earliest in cache order is the one a full scan would find.
    long long key = incoming.DateTimeStart.LinearMinutes();
    std::uint32_t best = kNone;
    for (auto it = index.ByStart.lower_bound(key - 5);
         it != index.ByStart.end() && it->first <= key + 5; ++it) {
        if (it->second < best && items_[it->second]->IsSameProgramme(incoming, channelTable_))
            best = it->second;
    }
    for (std::uint32_t pos : index.OddStarts) {
        if (pos >= best) break;
        if (items_[pos]->IsSameProgramme(incoming, channelTable_)) {
            best = pos;
            break;
        }
    }
    return best == kNone ? -1 : static_cast<int>(best);
}

void TDataTvItemsEx::Merge(const TDataTvItems& source, int mode) {
    if (&source == this) return;
    for (int i = 0; i < source.Count(); ++i) {
        const TDataTvItem& incoming = source.Item(i);
        if (incoming.DateTimeStop.Compare(now_) < 0) continue;
        // The cache holds only real date-times, so every view can show what it holds.
        if (!incoming.DateTimeStart.IsValidDateTime() || !incoming.DateTimeStop.IsValidDateTime())
            continue;
        int found = LinearLookup ? FindSameProgrammeLinear(incoming) : FindSameProgramme(incoming);
        if (found >= 0) {
            TDataTvItem& cached = *items_[static_cast<size_t>(found)];
            TDataTvDateTime oldStart(cached.DateTimeStart);
            cached.CopyFrom(incoming, mode);
            ChannelIndex* index = IndexOf(cached);
            if (index && oldStart.Compare(cached.DateTimeStart) != 0) {
                auto pos = static_cast<std::uint32_t>(found);
                UnindexStart(*index, oldStart, pos);
                IndexStart(*index, cached.DateTimeStart, pos);
            }
            ApplyReservedMark(cached);
        } else {
            auto fresh = std::make_unique<TDataTvItem>();
            fresh->CopyFrom(incoming, mode);
            ApplyReservedMark(*fresh);
            AddItem(std::move(fresh));
        }
    }
}

int TDataTvItemsEx::Load() {
    Clear();
    std::filesystem::path path = FindFileNoCase(folder_, kFileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return 1;
    try {
        lines_ = ReadFileLines(path);
    } catch (const FileError&) {
        lines_.clear();
        return 3;
    }
    int version = -1;
    if (lines_.empty() || !ParseInt(lines_.front(), version)) version = -1;
    if (version != kFileVersion) {
        lines_.clear();
        lines_.shrink_to_fit();
        return 2;
    }
    nextLine_ = 1;
    loading_ = true;
    if (!LoadStep()) loadTimer_->SetEnabled(true);
    return 4;
}

bool TDataTvItemsEx::LoadStep() {
    // A listener of OnItemAdded may clear the cache: re-check the state every line.
    for (int budget = kLoadStepLines; loading_ && budget > 0 && nextLine_ < lines_.size();
         --budget) {
        auto item = std::make_unique<TDataTvItem>();
        item->FromRecordLine(lines_[nextLine_++]);
        if (item->DateTimeStop.Compare(now_) < 0) continue;
        // A damaged line (month 13, day 0, no dates at all) is not a programme.
        if (!item->DateTimeStart.IsValidDateTime() || !item->DateTimeStop.IsValidDateTime())
            continue;
        ApplyReservedMark(*item);
        AddItem(std::move(item));
    }
    if (!loading_) return true;
    if (nextLine_ < lines_.size()) return false;
    loading_ = false;
    lines_.clear();
    lines_.shrink_to_fit();
    return true;
}

void TDataTvItemsEx::OnLoadTimer() {
    loadTimer_->SetEnabled(false);
    bool finished = true;
    if (loading_) finished = LoadStep();
    if (!finished) loadTimer_->SetEnabled(true);
}

bool TDataTvItemsEx::Save() {
    std::vector<SjisString> lines;
    lines.reserve(items_.size() + 1);
    lines.push_back(std::to_string(kFileVersion));
    for (const auto& item : items_) lines.push_back(item->ToRecordLine());
    WriteDataFile(folder_, kFileName, lines);
    return true;
}
