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

bool sameDate(const TDateTimeCtrl& a, const TDateTimeCtrl& b) {
    return a.yer == b.yer && a.mon == b.mon && a.day == b.day;
}

}  // namespace

void fromProgramme(const TDataTvItem& p, TRdSchedulelItem& r, const TConfigChannelItems& channels,
                   const TDataGenruItems& genru, const TRdRecConfigItems& presets) {
    r.execution = true;
    r.title = p.title;
    if (p.talkNo > 0) r.title += " #" + std::to_string(p.talkNo);
    r.channelItem =
        p.channel >= 0 && p.channel < channels.count() ? &channels.item(p.channel) : nullptr;
    const TDataTvDateTime& s = p.dateTimeStart;
    r.dateTimeStart.setFields(s.yer, s.mon, s.day, s.hou, s.min);
    r.dateTimeStop.setMode(r.dateTimeStart.mode);
    r.dateTimeStop.setFields(s.yer, s.mon, s.day, p.dateTimeStop.hou, p.dateTimeStop.min);
    r.genre = genru.lookup(p.genruStr);
    // The settings window can delete every preset; the defaults stand in then.
    if (presets.count() > 0) {
        const TRdSchedulelItem& first = presets.items(0);
        r.recRate = first.recRate;
        r.recAudio = first.recAudio;
        r.recMedhia = first.recMedhia;
        r.recDvdr = first.recDvdr;
        r.highRateSaved = first.highRateSaved;
        r.silentCut = first.silentCut;
    }
    r.comment = p.comment;
    if (p.status.value(MarkExtended) && r.channelItem)
        r.dateTimeStop.incMinutes(std::clamp(r.channelItem->extendTime, 0, kMaxExtendMinutes));
}

void fromProgramme(const TDataTvItem& p, TRdSchedulelItem& r, const TConfigData& config) {
    fromProgramme(p, r, config.channelItems, config.genruItems, *config.recConfigItems);
}

bool matches(const TRdSchedulelItem& r, const TDataTvItem& p, const TDataRdItem& recorder,
             const TConfigChannelItems& channels) {
    if (p.channel < 0 || p.channel >= channels.count()) return false;
    const TDataChannelLineItem* line = recorder.channels.findByName(channels.item(p.channel).name);
    // Line 0 is "not assigned", and a reservation whose channel could not be mapped
    // also carries 0: they must not meet.
    if (!line || line->line <= 0 || line->line != r.channelNo || !r.execution) return false;

    const TDataTvDateTime& s = p.dateTimeStart;
    TDateTimeCtrl e = p.dateTimeStop;
    // A programme overrunning into the next one's first minutes still counts.
    if (p.durationMinutes() > 10) e.decMinutes(5);
    const int a1 = r.dateTimeStart.minuteOfDay(), a2 = r.dateTimeStop.minuteOfDay();
    const int ps = s.minuteOfDay(), pe = e.minuteOfDay();
    const bool crosses = !sameDate(s, e);
    const TRdSchedulelDateTime& rs = r.dateTimeStart;

    if (a1 < a2) return !crosses && a1 <= ps && pe <= a2 && rs.occursOn(s);

    // The reservation runs past midnight: its evening part on a day it records and its
    // morning part on the following day.
    if (crosses) return a1 <= ps && pe <= a2 && rs.occursOn(s);
    if (a1 <= ps && rs.occursOn(s)) return true;
    TDateTimeCtrl dayBefore = s;
    dayBefore.decDays(1);
    return pe <= a2 && rs.occursOn(dayBefore);
}

void markReservedProgramme(TDataTvItem& p, const TReservationLists& lists,
                           const TConfigChannelItems& channels) {
    for (const TRecorderReservations& rec : lists) {
        for (int i = 0; i < rec.list->count(); ++i) {
            if (!matches(rec.list->items(i), p, *rec.recorder, channels)) continue;
            p.reserved = true;
            p.reservedRdIndex = rec.rdIndex;
            break;  // a later recorder may still take the mark over
        }
    }
}

void markReservedProgrammes(TDataTvItems& cache, const TReservationLists& lists,
                            const TConfigChannelItems& channels) {
    for (int i = 0; i < cache.count(); ++i) {
        TDataTvItem& p = cache.item(i);
        p.reserved = false;
        markReservedProgramme(p, lists, channels);
    }
}

void connectReservedMarks(TDataTvItems& cache, const TConfigChannelItems& channels,
                          TReservationSource source) {
    if (!source) {
        cache.markReservedProgramme = nullptr;
        return;
    }
    cache.markReservedProgramme = [&channels, source = std::move(source)](TDataTvItem& p) {
        markReservedProgramme(p, source(), channels);
    };
}
