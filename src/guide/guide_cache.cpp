/*
 * Holds every programme in one owning vector and, per channel, a list, the parallel cache
 * positions and a start-minute index, so that merge can find an existing programme without
 * scanning the whole cache. Merge either copies the incoming programme into the cached one
 * (re-indexing when its start moved) or appends a fresh copy through addItem. Load reads the file
 * into lines_, then parses them in time-bounded slices: the first slice runs at once and the rest
 * run from a zero-interval timer. The destructor saves only when the cache is modified and no load
 * is in progress.
 */
#include "guide/guide_cache.h"

#include <algorithm>
#include <limits>

#include "base/files.h"
#include "records/channel_table.h"
#include "records/settings_file.h"

namespace {

constexpr const char* kFileName = "tvguide.txt";
// Larger than any position, so the first match found always replaces it in the "pos < best" test.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Starts that are real date-times are indexed by minute: for them stepping with carry
// is calendar arithmetic, so "within 5 minutes" is a distance of at most 5.
bool indexable(const ProgrammeTime& start) { return start.isValidDateTime(); }

}  // namespace

GuideCache::GuideCache(const FieldDateTime& now, ITimerFactory& timers,
                       const ChannelTable& channels, std::filesystem::path folder)
    : now_(now),
      channelTable_(channels),
      folder_(std::move(folder)),
      loadTimer_(timers.createTimer()) {
    // The timer stays off until a load has lines left after its first slice.
    loadTimer_->setInterval(kLoadIntervalMs);
    loadTimer_->setEnabled(false);
    loadTimer_->onTimer = [this] { onLoadTimer(); };
}

GuideCache::~GuideCache() {
    loadTimer_->setEnabled(false);
    loadTimer_->onTimer = nullptr;
    // While loading, items_ holds only the lines read so far, so saving would write a shortened
    // file.
    if (loading_ || !modified_) return;
    try {
        save();
    } catch (const std::exception& e) {
        // A destructor must not throw, so the failure is only reported.
        if (onSaveError) onSaveError(e.what());
    }
}

void GuideCache::clear() {
    loadTimer_->setEnabled(false);
    channels_.clear();
    loading_ = false;
    lines_.clear();
    // Gives back the memory of a file's lines when a load is cut short.
    lines_.shrink_to_fit();
    nextLine_ = 0;
    bool hadItems = !items_.empty();
    ProgrammeList::clear();
    // A single null broadcast stands for "everything removed"; nothing is sent when the cache was
    // already empty.
    if (hadItems) onItemDeleted.broadcast(nullptr);
}

void GuideCache::rebuildChannelLists() {
    channels_.clear();
    // The lists are sized from the table at the moment the first programme arrives, so a channel
    // added to the table later has no list.
    channels_.resize(static_cast<size_t>(channelTable_.count()));
}

GuideCache::ChannelIndex* GuideCache::indexOf(const Programme& item) {
    // A programme on a channel without a list stays in items_ but is left out of every per-channel
    // index.
    if (item.channel < 0 || item.channel >= channelListCount()) return nullptr;
    return &channels_[static_cast<size_t>(item.channel)];
}

void GuideCache::indexStart(ChannelIndex& index, const ProgrammeTime& start, std::uint32_t pos) {
    if (indexable(start)) {
        // A multimap, because several programmes may start at the same minute.
        index.byStart.emplace(start.linearMinutes(), pos);
    } else {
        // Kept sorted by position, so findSameProgramme can stop as soon as a position reaches the
        // best match so far.
        index.oddStarts.insert(
            std::lower_bound(index.oddStarts.begin(), index.oddStarts.end(), pos), pos);
    }
}

void GuideCache::unindexStart(ChannelIndex& index, const ProgrammeTime& start, std::uint32_t pos) {
    if (indexable(start)) {
        auto [first, last] = index.byStart.equal_range(start.linearMinutes());
        // Only the entry with this position is erased; other programmes that start at the same
        // minute stay indexed.
        for (auto it = first; it != last; ++it) {
            if (it->second == pos) {
                index.byStart.erase(it);
                return;
            }
        }
    } else {
        auto it = std::lower_bound(index.oddStarts.begin(), index.oddStarts.end(), pos);
        if (it != index.oddStarts.end() && *it == pos) index.oddStarts.erase(it);
    }
}

Programme& GuideCache::addItem(std::unique_ptr<Programme> item) {
    // After clear, the lists are rebuilt to match the current channel table.
    if (items_.empty()) rebuildChannelLists();
    item->serialNo = serialNo_;
    // Serial numbers wrap: kLastSerialNo (2100000001) is followed by 0.
    serialNo_ = serialNo_ >= kLastSerialNo ? 0 : serialNo_ + 1;
    Programme& added = *item;
    // The index of the new element, taken before the push.
    auto pos = static_cast<std::uint32_t>(items_.size());
    items_.push_back(std::move(item));
    if (ChannelIndex* index = indexOf(added)) {
        index->list.items_.push_back(&added);
        index->positions.push_back(pos);
        indexStart(*index, added.dateTimeStart, pos);
    }
    onItemAdded.broadcast(&added);
    return added;
}

int GuideCache::findSameProgrammeLinear(const Programme& incoming) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isSameProgramme(incoming, channelTable_)) return static_cast<int>(i);
    return -1;
}

int GuideCache::findSameProgramme(const Programme& incoming) const {
    int channel = incoming.channel;
    // Outside the channel table nothing is the same programme.
    if (channel < 0 || channel >= channelTable_.count()) return -1;
    // A channel added to the table after the lists were built has no list.
    if (channel >= channelListCount()) return findSameProgrammeLinear(incoming);
    const ChannelIndex& index = channels_[static_cast<size_t>(channel)];
    if (!indexable(incoming.dateTimeStart)) {
        for (std::uint32_t pos : index.positions)
            if (items_[pos]->isSameProgramme(incoming, channelTable_)) return static_cast<int>(pos);
        return -1;
    }
    // Every match starts within 5 minutes (CS channels) or at the same minute; the
    // earliest in cache order is the one a full scan would find.
    long long key = incoming.dateTimeStart.linearMinutes();
    std::uint32_t best = kNone;
    for (auto it = index.byStart.lower_bound(key - 5);
         it != index.byStart.end() && it->first <= key + 5; ++it) {
        if (it->second < best && items_[it->second]->isSameProgramme(incoming, channelTable_))
            best = it->second;
    }
    for (std::uint32_t pos : index.oddStarts) {
        // oddStarts is ascending, so no later entry can beat best.
        if (pos >= best) break;
        if (items_[pos]->isSameProgramme(incoming, channelTable_)) {
            best = pos;
            break;
        }
    }
    return best == kNone ? -1 : static_cast<int>(best);
}

void GuideCache::merge(const ProgrammeList& source, int mode) {
    // Merging the cache into itself would change the list while it is being read.
    if (&source == this) return;
    for (int i = 0; i < source.count(); ++i) {
        const Programme& incoming = source.item(i);
        // Programmes that have already ended are never cached.
        if (incoming.dateTimeStop.compare(now_) < 0) continue;
        // The cache holds only real date-times, so every view can show what it holds.
        if (!incoming.dateTimeStart.isValidDateTime() || !incoming.dateTimeStop.isValidDateTime())
            continue;
        int found = linearLookup ? findSameProgrammeLinear(incoming) : findSameProgramme(incoming);
        if (found >= 0) {
            Programme& cached = *items_[static_cast<size_t>(found)];
            ProgrammeTime oldStart(cached.dateTimeStart);
            cached.copyFrom(incoming, mode);
            ChannelIndex* index = indexOf(cached);
            // copyFrom may change the start time, and the byStart key must follow it or later
            // lookups would miss this programme.
            if (index && oldStart.compare(cached.dateTimeStart) != 0) {
                auto pos = static_cast<std::uint32_t>(found);
                unindexStart(*index, oldStart, pos);
                indexStart(*index, cached.dateTimeStart, pos);
            }
            applyReservedMark(cached);
        } else {
            auto fresh = std::make_unique<Programme>();
            fresh->copyFrom(incoming, mode);
            applyReservedMark(*fresh);
            addItem(std::move(fresh));
        }
    }
}

int GuideCache::load() {
    clear();
    // The file is looked up without regard to the case of its name.
    std::filesystem::path path = findFileNoCase(folder_, kFileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        ++loadsEnded_;
        return 1;
    }
    try {
        lines_ = readFileLines(path);
    } catch (const FileError&) {
        lines_.clear();
        ++loadsEnded_;
        return 3;
    }
    int version = -1;
    // The first line holds the version; a missing or non-numeric line counts as the wrong version.
    if (lines_.empty() || !parseInt(lines_.front(), version)) version = -1;
    if (version != kFileVersion) {
        lines_.clear();
        lines_.shrink_to_fit();
        ++loadsEnded_;
        return 2;
    }
    nextLine_ = 1;
    loading_ = true;
    // The first slice runs now; the timer is enabled only if lines remain.
    if (!loadStep()) loadTimer_->setEnabled(true);
    return 4;
}

bool GuideCache::loadStep() {
    // By time, not by lines: a slice stays short on a slow machine and a fast one loads
    // a large file in few slices.
    const auto deadline = std::chrono::steady_clock::now() + loadBudget_;
    // A listener of onItemAdded may clear the cache: re-check the state every line.
    for (bool first = true; loading_ && nextLine_ < lines_.size(); first = false) {
        if (!first && std::chrono::steady_clock::now() >= deadline) break;
        auto item = std::make_unique<Programme>();
        item->fromRecordLine(lines_[nextLine_++]);
        // Ended programmes are dropped while loading, as in merge.
        if (item->dateTimeStop.compare(now_) < 0) continue;
        // A damaged line (month 13, day 0, no dates at all) is not a programme.
        if (!item->dateTimeStart.isValidDateTime() || !item->dateTimeStop.isValidDateTime())
            continue;
        applyReservedMark(*item);
        addItem(std::move(item));
    }
    // clear stopped the load during a slice; it has already freed the lines, and returning true
    // keeps the timer off.
    if (!loading_) return true;
    if (nextLine_ < lines_.size()) return false;
    loading_ = false;
    ++loadsEnded_;
    lines_.clear();
    lines_.shrink_to_fit();
    return true;
}

void GuideCache::onLoadTimer() {
    // Disabled first, so the timer fires again only when loadStep reports that more lines are
    // left.
    loadTimer_->setEnabled(false);
    bool finished = true;
    if (loading_) finished = loadStep();
    if (!finished) loadTimer_->setEnabled(true);
}

bool GuideCache::save() {
    std::vector<SjisString> lines;
    lines.reserve(items_.size() + 1);
    // The version goes first, so load can reject a file written in another format.
    lines.push_back(std::to_string(kFileVersion));
    for (const auto& item : items_) lines.push_back(item->toRecordLine());
    writeDataFile(folder_, kFileName, lines);
    return true;
}
