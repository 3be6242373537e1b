#include "recorder/matcher.h"

#include <algorithm>
#include <string>
#include <utility>

#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorders.h"
#include "records/reservation.h"

namespace {

// A day of extension at most: the value comes from a file, and the stepping is linear.
constexpr int kMaxExtendMinutes = 24 * 60;

bool sameDate(const FieldDateTime& a, const FieldDateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

void fromProgramme(const Programme& p, Reservation& r, const ChannelTable& channels,
                   const GenreMap& genre, const RecordingPresets& presets) {
    r.execution = true;
    r.title = p.title;
    if (p.episodeNumber > 0) r.title += " #" + std::to_string(p.episodeNumber);
    r.channelItem =
        p.channel >= 0 && p.channel < channels.count() ? &channels.item(p.channel) : nullptr;
    const ProgrammeTime& s = p.dateTimeStart;
    r.dateTimeStart.setFields(s.year, s.month, s.day, s.hour, s.minute);
    r.dateTimeStop.setMode(r.dateTimeStart.mode);
    r.dateTimeStop.setFields(s.year, s.month, s.day, p.dateTimeStop.hour, p.dateTimeStop.minute);
    r.genre = genre.lookup(p.genreText);
    // The settings window can delete every preset; the defaults stand in then.
    if (presets.count() > 0) {
        const Reservation& first = presets.items(0);
        r.rate = first.rate;
        r.audio = first.audio;
        r.medium = first.medium;
        r.dvdCompatibility = first.dvdCompatibility;
        r.highRateSaved = first.highRateSaved;
        r.silentCut = first.silentCut;
    }
    r.comment = p.comment;
    if (p.status.value(MarkExtended) && r.channelItem)
        r.dateTimeStop.incMinutes(
            std::clamp(r.channelItem->extensionMinutes, 0, kMaxExtendMinutes));
}

void fromProgramme(const Programme& p, Reservation& r, const Configuration& config) {
    fromProgramme(p, r, config.channels, config.genres, *config.presets);
}

bool reservationOnChannel(const Reservation& r, const Recorder& recorder,
                          const ReservationList& list, const Channel& channel) {
    const ChannelLine* line = recorder.channels.findByName(channel.name);
    if (!line) return false;
    if (!recorder.usesScriptPages()) {
        // Line 0 is "not assigned", and a reservation whose channel could not be mapped
        // also carries 0: they must not meet.
        return line->line > 0 && line->line == r.channelNumber;
    }
    // A position outside the list, or on a broadcast-medium entry (tag 0, where an
    // unassigned line points), is no channel.
    const int index = line->lineXd;
    const size_t count = std::min(list.channelTexts.size(), list.channelTags.size());
    if (index < 0 || static_cast<size_t>(index) >= count) return false;
    if (list.channelTags[static_cast<size_t>(index)] == 0 || r.channelText.empty()) return false;
    return list.channelTexts[static_cast<size_t>(index)] == r.channelText;
}

bool matches(const Reservation& r, const Programme& p, const Recorder& recorder,
             const ReservationList& list, const ChannelTable& channels) {
    if (p.channel < 0 || p.channel >= channels.count()) return false;
    if (!r.execution || !reservationOnChannel(r, recorder, list, channels.item(p.channel)))
        return false;

    const ProgrammeTime& s = p.dateTimeStart;
    FieldDateTime e = p.dateTimeStop;
    // A programme overrunning into the next one's first minutes still counts.
    if (p.durationMinutes() > 10) e.decMinutes(5);
    const int a1 = r.dateTimeStart.minuteOfDay(), a2 = r.dateTimeStop.minuteOfDay();
    const int ps = s.minuteOfDay(), pe = e.minuteOfDay();
    const bool crosses = !sameDate(s, e);
    const ReservationTime& rs = r.dateTimeStart;

    if (a1 < a2) return !crosses && a1 <= ps && pe <= a2 && rs.occursOn(s);

    // The reservation runs past midnight: its evening part on a day it records and its
    // morning part on the following day.
    if (crosses) return a1 <= ps && pe <= a2 && rs.occursOn(s);
    if (a1 <= ps && rs.occursOn(s)) return true;
    FieldDateTime dayBefore = s;
    dayBefore.decDays(1);
    return pe <= a2 && rs.occursOn(dayBefore);
}

void markReservedProgramme(Programme& p, const ReservationLists& lists,
                           const ChannelTable& channels) {
    for (const RecorderReservations& rec : lists) {
        for (int i = 0; i < rec.list->count(); ++i) {
            if (!matches(rec.list->items(i), p, *rec.recorder, *rec.list, channels)) continue;
            p.reserved = true;
            p.reservedRecorder = rec.recorderIndex;
            break;  // a later recorder may still take the mark over
        }
    }
}

void markReservedProgrammes(ProgrammeList& cache, const ReservationLists& lists,
                            const ChannelTable& channels) {
    for (int i = 0; i < cache.count(); ++i) {
        Programme& p = cache.item(i);
        p.reserved = false;
        markReservedProgramme(p, lists, channels);
    }
}

void connectReservedMarks(ProgrammeList& cache, const ChannelTable& channels,
                          ReservationSource source) {
    if (!source) {
        cache.markReservedProgramme = nullptr;
        return;
    }
    cache.markReservedProgramme = [&channels, source = std::move(source)](Programme& p) {
        markReservedProgramme(p, source(), channels);
    };
}
