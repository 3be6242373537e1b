#include "recorder/matcher.h"

#include <algorithm>
#include <string>
#include <utility>

#include "records/genres.h"
#include "records/programme.h"
#include "records/reservation.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/recorders.h"

namespace {

// A day of extension at most: the value comes from a file, and the stepping is linear.
constexpr int kMaxExtendMinutes = 24 * 60;

bool SameDate(const TDateTimeCtrl& a, const TDateTimeCtrl& b) {
    return a.Yer == b.Yer && a.Mon == b.Mon && a.Day == b.Day;
}

}  // namespace

void FromProgramme(const TDataTvItem& p, TRdSchedulelItem& r, const TConfigChannelItems& channels,
                   const TDataGenruItems& genru, const TRdRecConfigItems& presets) {
    r.Execution = true;
    r.Title = p.Title;
    if (p.TalkNo > 0) r.Title += " #" + std::to_string(p.TalkNo);
    r.ChannelItem =
        p.Channel >= 0 && p.Channel < channels.Count() ? &channels.Item(p.Channel) : nullptr;
    const TDataTvDateTime& s = p.DateTimeStart;
    r.DateTimeStart.SetFields(s.Yer, s.Mon, s.Day, s.Hou, s.Min);
    r.DateTimeStop.SetMode(r.DateTimeStart.Mode);
    r.DateTimeStop.SetFields(s.Yer, s.Mon, s.Day, p.DateTimeStop.Hou, p.DateTimeStop.Min);
    r.Genre = genru.Lookup(p.GenruStr);
    // The settings window can delete every preset; the defaults stand in then.
    if (presets.Count() > 0) {
        const TRdSchedulelItem& first = presets.Items(0);
        r.RecRate = first.RecRate;
        r.RecAudio = first.RecAudio;
        r.RecMedhia = first.RecMedhia;
        r.RecDvdr = first.RecDvdr;
        r.HighRateSaved = first.HighRateSaved;
        r.SilentCut = first.SilentCut;
    }
    r.Comment = p.Comment;
    if (p.Status.Value(MarkExtended) && r.ChannelItem)
        r.DateTimeStop.IncMinutes(std::clamp(r.ChannelItem->ExtendTime, 0, kMaxExtendMinutes));
}

void FromProgramme(const TDataTvItem& p, TRdSchedulelItem& r, const TConfigData& config) {
    FromProgramme(p, r, config.ChannelItems, config.GenruItems, *config.RecConfigItems);
}

bool Matches(const TRdSchedulelItem& r, const TDataTvItem& p, const TDataRdItem& recorder,
             const TConfigChannelItems& channels) {
    if (p.Channel < 0 || p.Channel >= channels.Count()) return false;
    const TDataChannelLineItem* line = recorder.Channels.FindByName(channels.Item(p.Channel).Name);
    // Line 0 is "not assigned", and a reservation whose channel could not be mapped
    // also carries 0: they must not meet.
    if (!line || line->Line <= 0 || line->Line != r.ChannelNo || !r.Execution) return false;

    const TDataTvDateTime& s = p.DateTimeStart;
    TDateTimeCtrl e = p.DateTimeStop;
    // A programme overrunning into the next one's first minutes still counts.
    if (p.DurationMinutes() > 10) e.DecMinutes(5);
    const int a1 = r.DateTimeStart.MinuteOfDay(), a2 = r.DateTimeStop.MinuteOfDay();
    const int ps = s.MinuteOfDay(), pe = e.MinuteOfDay();
    const bool crosses = !SameDate(s, e);
    const TRdSchedulelDateTime& rs = r.DateTimeStart;

    if (a1 < a2) return !crosses && a1 <= ps && pe <= a2 && rs.OccursOn(s);

    // The reservation runs past midnight: its evening part on a day it records and its
    // morning part on the following day.
    if (crosses) return a1 <= ps && pe <= a2 && rs.OccursOn(s);
    if (a1 <= ps && rs.OccursOn(s)) return true;
    TDateTimeCtrl dayBefore = s;
    dayBefore.DecDays(1);
    return pe <= a2 && rs.OccursOn(dayBefore);
}

void MarkReservedProgramme(TDataTvItem& p, const TReservationLists& lists,
                           const TConfigChannelItems& channels) {
    for (const TRecorderReservations& rec : lists) {
        for (int i = 0; i < rec.List->Count(); ++i) {
            if (!Matches(rec.List->Items(i), p, *rec.Recorder, channels)) continue;
            p.Reserved = true;
            p.ReservedRdIndex = rec.RdIndex;
            break;  // a later recorder may still take the mark over
        }
    }
}

void MarkReservedProgrammes(TDataTvItems& cache, const TReservationLists& lists,
                            const TConfigChannelItems& channels) {
    for (int i = 0; i < cache.Count(); ++i) {
        TDataTvItem& p = cache.Item(i);
        p.Reserved = false;
        MarkReservedProgramme(p, lists, channels);
    }
}

void ConnectReservedMarks(TDataTvItems& cache, const TConfigChannelItems& channels,
                          TReservationSource source) {
    if (!source) {
        cache.MarkReservedProgramme = nullptr;
        return;
    }
    cache.MarkReservedProgramme = [&channels, source = std::move(source)](TDataTvItem& p) {
        MarkReservedProgramme(p, source(), channels);
    };
}
