#include "guide/reading_driver.h"

#include "guide/guide_cache.h"
#include "records/configuration.h"
#include "records/settings_file.h"
#include "base/field_date_time.h"
#include "base/keyed_record.h"

namespace {

// The clock's whole minute as one number, so that a jump of exactly an hour or a day
// still counts as a new minute.
long long MinuteStamp(const TDateTimeCtrl& t) {
    return ((static_cast<long long>(t.Yer) * 13 + t.Mon) * 32 + t.Day) * 1440 + t.Hou * 60 + t.Min;
}

}  // namespace

TGuideSiteAddresses LoadGuideSiteAddresses(const TStringListKey& definitions,
                                           const TStringListKey* settings) {
    TGuideSiteAddresses sites;
    sites.Load(definitions);
    if (settings) sites.Load(*settings);
    return sites;
}

TTvSchedule::TTvSchedule(const TTvScheduleLinks& links, TDataTvItemsEx* cache)
    : links_(links),
      sites_(LoadGuideSiteAddresses(links.Definitions, &links.Config.Save().Store())),
      cache_(cache),
      timer_(links.Timers.CreateTimer()) {
    timer_->SetInterval(kIntervalMs);
    timer_->OnTimer = [this] { OnTimer(); };

    const TGetTvLinks readerLinks{links.Dispatcher, links.Now, links.Config.ChannelItems, sites_};
    tv_ = std::make_unique<TGetTv>(readerLinks);
    csAnalog_ = std::make_unique<TGetTvCsAnalog>(readerLinks);
    csDigital_ = std::make_unique<TGetTvCsDigital>(readerLinks);
    readers_[0] = tv_.get();
    readers_[1] = csAnalog_.get();
    readers_[2] = csDigital_.get();
    for (TGetTvStanderd* r : readers_) {
        r->OnPageDone = [this](TGetTvStanderd& reader) { PageDone(reader); };
        // A failed page is asked for again by the reader itself; its message says why.
        r->OnError = [](TGetTvStanderd&) {};
        r->OnMessage = [this](TGetTvStanderd&, const SjisString& text) {
            if (OnMessage) OnMessage(*this, text);
        };
        r->StartFromToday();
    }
    LoadState();
    timer_->SetEnabled(true);
}

TTvSchedule::~TTvSchedule() {
    timer_->SetEnabled(false);
    timer_->OnTimer = nullptr;
    SaveState();
}

void TTvSchedule::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (!active) return;
    for (TGetTvStanderd* r : readers_) r->BuildChannelList();
    timer_->SetEnabled(true);
    for (TGetTvStanderd* r : readers_) r->ResetPosition();
}

void TTvSchedule::Refresh() {
    for (TGetTvStanderd* r : readers_) r->Cancel();
    if (cache_) {
        cache_->Clear();
        // The file must not outlive the refresh: it would bring back programmes filed
        // under the old channel table at the next start.
        cache_->SetModified(true);
    }
    for (TGetTvStanderd* r : readers_) r->StartFromToday();
    for (TGetTvStanderd* r : readers_) r->BuildChannelList();
}

void TTvSchedule::OnTimer() {
    timer_->SetEnabled(false);
    const long long stamp = MinuteStamp(links_.Now);
    if (stamp != lastStamp_) {
        for (TGetTvStanderd* r : readers_) r->SetEndBound(links_.Config.TvReadDay);
        lastStamp_ = stamp;
        lastMinute_ = links_.Now.Min;
    }
    if (active_ && cache_ && !cache_->Loading())
        for (TGetTvStanderd* r : readers_) r->Step();
    timer_->SetEnabled(true);
}

void TTvSchedule::PageDone(TGetTvStanderd& reader) {
    if (!cache_) return;
    cache_->Merge(reader.Items, reader.MergeMode());
    cache_->SetModified(true);
    ++pagesMerged_;
    if (OnPageMerged) OnPageMerged(*this, reader);
}

bool TTvSchedule::ReachedEndBound() const {
    if (!active_ || lastMinute_ < 0) return false;
    if (tv_->Waiting() || (tv_->Groups().Count() > 0 && tv_->Position().Compare(tv_->EndBound) < 0))
        return false;
    for (const TGetTvCs* cs : {static_cast<const TGetTvCs*>(csAnalog_.get()),
                               static_cast<const TGetTvCs*>(csDigital_.get())}) {
        if (cs->Waiting() ||
            (cs->Channels().Count() > 0 && cs->Position().Compare(cs->EndBound) < 0))
            return false;
    }
    return true;
}

void TTvSchedule::SaveState() const {
    std::vector<SjisString> lines;
    TStringListEx version;
    version.WriteInteger("Version", kStateVersion);
    lines.push_back(version.JoinFields());
    for (const TGetTvStanderd* r : readers_) {
        TStringListEx state;
        r->SaveState(state);  // an empty line keeps the lines in reader order
        lines.push_back(state.JoinFields());
    }
    links_.Config.Save().Store().SetSection(kSection, lines);
}

void TTvSchedule::LoadState() {
    const TStringListEx* section = links_.Config.Save().Store().Section(kSection);
    if (!section) return;
    // Line 0 is the version; a line beyond the readers belongs to no one and is ignored.
    for (int i = 1; i < section->Count() && i <= kReaderCount; ++i) {
        TStringListEx state;
        state.SplitFields((*section)[i]);
        readers_[static_cast<size_t>(i - 1)]->LoadState(state);
    }
}
