#include "guide/reading_driver.h"

#include "guide/guide_cache.h"
#include "records/configuration.h"
#include "records/settings_file.h"
#include "base/field_date_time.h"
#include "base/keyed_record.h"

namespace {

// The clock's whole minute as one number, so that a jump of exactly an hour or a day
// still counts as a new minute.
long long minuteStamp(const TDateTimeCtrl& t) {
    return ((static_cast<long long>(t.yer) * 13 + t.mon) * 32 + t.day) * 1440 + t.hou * 60 + t.min;
}

}  // namespace

TGuideSiteAddresses loadGuideSiteAddresses(const TStringListKey& definitions,
                                           const TStringListKey* settings) {
    TGuideSiteAddresses sites;
    sites.load(definitions);
    if (settings) sites.load(*settings);
    return sites;
}

TTvSchedule::TTvSchedule(const TTvScheduleLinks& links, TDataTvItemsEx* cache)
    : links_(links),
      sites_(loadGuideSiteAddresses(links.definitions, &links.config.save().store())),
      cache_(cache),
      timer_(links.timers.createTimer()) {
    timer_->setInterval(kIntervalMs);
    timer_->onTimer = [this] { onTimer(); };

    const TGetTvLinks readerLinks{links.dispatcher, links.now, links.config.channelItems, sites_};
    tv_ = std::make_unique<TGetTv>(readerLinks);
    csAnalog_ = std::make_unique<TGetTvCsAnalog>(readerLinks);
    csDigital_ = std::make_unique<TGetTvCsDigital>(readerLinks);
    readers_[0] = tv_.get();
    readers_[1] = csAnalog_.get();
    readers_[2] = csDigital_.get();
    for (TGetTvStanderd* r : readers_) {
        r->onPageDone = [this](TGetTvStanderd& reader) { pageDone(reader); };
        // A failed page is asked for again by the reader itself; its message says why.
        r->onError = [](TGetTvStanderd&) {};
        r->onMessage = [this](TGetTvStanderd&, const SjisString& text) {
            if (onMessage) onMessage(*this, text);
        };
        r->startFromToday();
    }
    loadState();
    timer_->setEnabled(true);
}

TTvSchedule::~TTvSchedule() {
    timer_->setEnabled(false);
    timer_->onTimer = nullptr;
    saveState();
}

void TTvSchedule::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (!active) return;
    for (TGetTvStanderd* r : readers_) r->buildChannelList();
    timer_->setEnabled(true);
    for (TGetTvStanderd* r : readers_) r->resetPosition();
}

void TTvSchedule::refresh() {
    for (TGetTvStanderd* r : readers_) r->cancel();
    if (cache_) {
        cache_->clear();
        // The file must not outlive the refresh: it would bring back programmes filed
        // under the old channel table at the next start.
        cache_->setModified(true);
    }
    for (TGetTvStanderd* r : readers_) r->startFromToday();
    for (TGetTvStanderd* r : readers_) r->buildChannelList();
}

void TTvSchedule::onTimer() {
    timer_->setEnabled(false);
    const long long stamp = minuteStamp(links_.now);
    if (stamp != lastStamp_) {
        for (TGetTvStanderd* r : readers_) r->setEndBound(links_.config.tvReadDay);
        lastStamp_ = stamp;
        lastMinute_ = links_.now.min;
    }
    if (active_ && cache_ && !cache_->loading())
        for (TGetTvStanderd* r : readers_) r->step();
    timer_->setEnabled(true);
}

void TTvSchedule::pageDone(TGetTvStanderd& reader) {
    if (!cache_) return;
    cache_->merge(reader.items, reader.mergeMode());
    cache_->setModified(true);
    ++pagesMerged_;
    if (onPageMerged) onPageMerged(*this, reader);
}

bool TTvSchedule::reachedEndBound() const {
    if (!active_ || lastMinute_ < 0) return false;
    if (tv_->waiting() || (tv_->groups().count() > 0 && tv_->position().compare(tv_->endBound) < 0))
        return false;
    for (const TGetTvCs* cs : {static_cast<const TGetTvCs*>(csAnalog_.get()),
                               static_cast<const TGetTvCs*>(csDigital_.get())}) {
        if (cs->waiting() ||
            (cs->channels().count() > 0 && cs->position().compare(cs->endBound) < 0))
            return false;
    }
    return true;
}

void TTvSchedule::saveState() const {
    std::vector<SjisString> lines;
    TStringListEx version;
    version.writeInteger("Version", kStateVersion);
    lines.push_back(version.joinFields());
    for (const TGetTvStanderd* r : readers_) {
        TStringListEx state;
        r->saveState(state);  // an empty line keeps the lines in reader order
        lines.push_back(state.joinFields());
    }
    links_.config.save().store().setSection(kSection, lines);
}

void TTvSchedule::loadState() {
    const TStringListEx* section = links_.config.save().store().section(kSection);
    if (!section) return;
    // Line 0 is the version; a line beyond the readers belongs to no one and is ignored.
    for (int i = 1; i < section->count() && i <= kReaderCount; ++i) {
        TStringListEx state;
        state.splitFields((*section)[i]);
        readers_[static_cast<size_t>(i - 1)]->loadState(state);
    }
}
