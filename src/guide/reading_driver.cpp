/*
 * Builds the three readers on one shared set of links and site addresses, wires their callbacks to
 * the driver and runs them from one timer. Each tick renews the end bounds when the clock's minute
 * changed, and restarts every reader when a cache load ended empty. The readers are stepped only
 * while active, with a cache attached that is not loading. Finished pages are merged into the
 * cache in the reader's merge mode. Positions are written to and read from the settings store as a
 * version line followed by one line per reader.
 */
#include "guide/reading_driver.h"

#include "base/field_date_time.h"
#include "base/keyed_record.h"
#include "guide/guide_cache.h"
#include "records/configuration.h"
#include "records/settings_file.h"

namespace {

// The clock's whole minute as one number, so that a jump of exactly an hour or a day
// still counts as a new minute.
long long minuteStamp(const FieldDateTime& t) {
    // For valid clock fields, month below 13, day below 32 and minute of day below 1440 each stay
    // within their own factor, so two different minutes never share a stamp.
    return ((static_cast<long long>(t.year) * 13 + t.month) * 32 + t.day) * 1440 + t.hour * 60 +
           t.minute;
}

}  // namespace

GuideSiteAddresses loadGuideSiteAddresses(const SectionedText& definitions,
                                          const SectionedText* settings) {
    GuideSiteAddresses sites;
    sites.load(definitions);
    // The settings are loaded after the definitions so that a non-empty key there overrides the
    // definitions' value.
    if (settings) sites.load(*settings);
    return sites;
}

GuideReadingDriver::GuideReadingDriver(const ReadingDriverLinks& links, GuideCache* cache)
    : links_(links),
      sites_(loadGuideSiteAddresses(links.definitions, &links.config.save().store())),
      cache_(cache),
      timer_(links.timers.createTimer()) {
    timer_->setInterval(kIntervalMs);
    timer_->onTimer = [this] { onTimer(); };

    const GuideReaderLinks readerLinks{links.dispatcher, links.now, links.config.channels, sites_};
    tv_ = std::make_unique<TerrestrialReader>(readerLinks);
    csAnalog_ = std::make_unique<CsAnalogReader>(readerLinks);
    csDigital_ = std::make_unique<CsDigitalReader>(readerLinks);
    readers_[0] = tv_.get();
    readers_[1] = csAnalog_.get();
    readers_[2] = csDigital_.get();
    for (GuideReader* r : readers_) {
        r->onPageDone = [this](GuideReader& reader) { pageDone(reader); };
        // A failed page is asked for again by the reader itself; its message says why.
        r->onError = [](GuideReader&) {};
        r->onMessage = [this](GuideReader&, const SjisString& text) {
            if (onMessage) onMessage(*this, text);
        };
        // Every reader starts at today first, so a reader whose stored line is missing or
        // unreadable keeps that position after loadState.
        r->startFromToday();
    }
    loadState();
    // The timer runs from here on, but step is called only once setActive(true) has been made.
    timer_->setEnabled(true);
}

GuideReadingDriver::~GuideReadingDriver() {
    timer_->setEnabled(false);
    timer_->onTimer = nullptr;
    saveState();
}

void GuideReadingDriver::setActive(bool active) {
    // Turning reading off only clears the flag: the timer keeps ticking, bounds and cache checks
    // go on, and no reader steps.
    if (active == active_) return;
    active_ = active;
    if (!active) return;
    // Channel lists are built before the page lists restart, so resetPosition works on the current
    // channels.
    for (GuideReader* r : readers_) r->buildChannelList();
    timer_->setEnabled(true);
    for (GuideReader* r : readers_) r->resetPosition();
}

void GuideReadingDriver::refresh() {
    // Cancelling first keeps a page in flight from being reported and merged into the emptied
    // cache.
    for (GuideReader* r : readers_) r->cancel();
    if (cache_) {
        cache_->clear();
        // The file must not outlive the refresh: it would bring back programmes filed
        // under the old channel table at the next start.
        cache_->setModified(true);
    }
    for (GuideReader* r : readers_) r->startFromToday();
    for (GuideReader* r : readers_) r->buildChannelList();
}

void GuideReadingDriver::onTimer() {
    timer_->setEnabled(false);
    const long long stamp = minuteStamp(links_.now);
    if (stamp != lastStamp_) {
        // readDays is read at every minute change, so a changed setting applies within a minute.
        for (GuideReader* r : readers_) r->setEndBound(links_.config.readDays);
        lastStamp_ = stamp;
        // Setting lastMinute_ here is what lets reachedEndBound answer true after the first tick.
        lastMinute_ = links_.now.minute;
    }
    checkCacheLoad();
    if (active_ && cache_ && !cache_->loading())
        for (GuideReader* r : readers_) r->step();
    timer_->setEnabled(true);
}

void GuideReadingDriver::checkCacheLoad() {
    if (!cache_ || cache_->loading()) return;
    // A newly attached cache starts the count again, so its first ended load is examined.
    if (cache_ != checkedCache_) {
        checkedCache_ = cache_;
        checkedLoads_ = 0;
    }
    // Each ended load is examined once: once loadsEnded moves from 0 to 1 it is remembered, and
    // later ticks with the same count return here.
    if (cache_->loadsEnded() == checkedLoads_) return;
    checkedLoads_ = cache_->loadsEnded();
    // Any programme in the cache keeps the stored positions.
    if (cache_->count() > 0) return;
    for (GuideReader* r : readers_) {
        r->cancel();
        r->startFromToday();
    }
}

void GuideReadingDriver::pageDone(GuideReader& reader) {
    if (!cache_) return;
    cache_->merge(reader.items, reader.mergeMode());
    cache_->setModified(true);
    ++pagesMerged_;
    if (onPageMerged) onPageMerged(*this, reader);
}

bool GuideReadingDriver::reachedEndBound() const {
    if (!active_ || lastMinute_ < 0) return false;
    // The terrestrial reader is unfinished while a request is in flight, or while it has groups
    // and its position lies before its bound; a reader with no groups counts as finished.
    if (tv_->waiting() || (tv_->groups().count() > 0 && tv_->position().compare(tv_->endBound) < 0))
        return false;
    for (const CsReader* cs : {static_cast<const CsReader*>(csAnalog_.get()),
                               static_cast<const CsReader*>(csDigital_.get())}) {
        if (cs->waiting() ||
            (cs->channels().count() > 0 && cs->position().compare(cs->endBound) < 0))
            return false;
    }
    return true;
}

void GuideReadingDriver::saveState() const {
    std::vector<SjisString> lines;
    KeyedRecord version;
    version.writeInteger("Version", kStateVersion);
    lines.push_back(version.joinFields());
    for (const GuideReader* r : readers_) {
        KeyedRecord state;
        r->saveState(state);  // an empty line keeps the lines in reader order
        lines.push_back(state.joinFields());
    }
    links_.config.save().store().setSection(kSection, lines);
}

void GuideReadingDriver::loadState() {
    const KeyedRecord* section = links_.config.save().store().section(kSection);
    if (!section) return;
    // Line 0 is the version; a line beyond the readers belongs to no one and is ignored.
    for (int i = 1; i < section->count() && i <= kReaderCount; ++i) {
        KeyedRecord state;
        state.splitFields((*section)[i]);
        // Line i belongs to reader i - 1 in stepping order.
        readers_[static_cast<size_t>(i - 1)]->loadState(state);
    }
}
