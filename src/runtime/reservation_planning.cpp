/*
 * Turns a guide programme into a reservation and looks through the guide cache for other airings
 * of it. planReservation builds the reservation with fromProgramme, lays the linked preset over
 * it, and fills in the recorder's channel value through recorderChannelValue. For script-page
 * models, that value encodes the entry's place in the recorder's channel lists. airingKeyOf
 * reduces a programme or a reservation to title, channel, episode and start; findOtherAirings
 * matches that key against the cache, and moveToAiring rewrites a reservation for the airing
 * chosen.
 */
#include "runtime/reservation_planning.h"

#include <algorithm>
#include <string>

#include "base/keyed_record.h"
#include "recorder/matcher.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"

namespace {

constexpr int kAiringDays = 7;
// The index is the medium's position in the editor, and the value is its channel-list number;
// scriptMediumCode reads this table forwards and scriptChannelValue reads it backwards.
constexpr int kMediumCodes[] = {1, 3, 4, 5};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A reservation as it would be made from the programme, for the overlap test.
void reservationOf(const Programme& programme, const Reservation& edited, Reservation& out) {
    // The copy of `edited` brings the encoder and options that the overlap test compares; only the
    // times come from the programme.
    out.assign(edited);
    const ProgrammeTime& s = programme.dateTimeStart;
    out.dateTimeStart.setMode(0);
    out.dateTimeStart.setFields(s.year, s.month, s.day, s.hour, s.minute);
    out.dateTimeStop.setMode(0);
    // The stop takes the start's date with the programme's stop hour and minute.
    out.dateTimeStop.setFields(s.year, s.month, s.day, programme.dateTimeStop.hour,
                               programme.dateTimeStop.minute);
}

}  // namespace

int findLinkedPreset(const Programme& programme, const GenreMap& genres,
                     const RecordingPresets& presets) {
    const int genre = genres.lookup(programme.genreText);
    for (int i = 0; i < presets.count(); ++i) {
        const Reservation& preset = presets.items(i);
        // A preset linked to genre -1 is skipped outright, so it never matches, whatever lookup
        // returns.
        if (!preset.linkEnabled || preset.linkGenre == -1 || preset.linkGenre != genre) continue;
        // Presets are tried in list order, so when presets 2 and 5 both fit, 2 is returned.
        if (!preset.linkStatus.any() || preset.linkStatus.intersects(programme.status)) return i;
    }
    return -1;
}

int findLinkedPreset(const Programme& programme, const Configuration& config) {
    return findLinkedPreset(programme, config.genres, *config.presets);
}

int scriptMediumCode(int mediumPosition) {
    // For example, position 2 gives 4; positions outside 0..3 give -1.
    return mediumPosition >= 0 && mediumPosition < 4 ? kMediumCodes[mediumPosition] : -1;
}

std::optional<SjisString> scriptChannelValue(const ReservationList& lists, int listIndex) {
    // Taking the shorter of the two lists makes an index beyond either one give none.
    const int count =
        static_cast<int>(std::min(lists.channelTags.size(), lists.channelValues.size()));
    if (listIndex < 0 || listIndex >= count) return std::nullopt;
    const int tag = lists.channelTags[static_cast<size_t>(listIndex)];
    int medium = -1;
    for (int m = 0; m < 4; ++m)
        if (kMediumCodes[m] == tag) medium = m;
    if (medium < 0) return std::nullopt;
    int position = 0;
    // The position counts earlier entries with the same tag: with tags [3,4,3,3] and listIndex 3,
    // the medium is 1 and the position is 2, so the value is "1,2,3".
    for (int j = 0; j < listIndex; ++j)
        position += lists.channelTags[static_cast<size_t>(j)] == tag;
    return std::to_string(medium) + "," + std::to_string(position) + "," +
           std::to_string(listIndex);
}

SjisString recorderChannelValue(const Recorder& recorder, const RecorderModel& model,
                                const Channel& channel, const ReservationList* lists) {
    if (!model.usesScriptPages()) {
        // Line 0 is the assignment panel's "not specified": no channel to post either.
        const ChannelLine* line = recorder.channels.findByName(channel.name);
        // A channel with no line in the recorder's table still gets its channel text.
        return line && line->line == 0 ? SjisString() : recorder.channelText(channel);
    }
    // Without lists, a script-page model gives an empty value, which planReservation marks as an
    // unknown channel.
    if (!lists) return {};
    return scriptChannelValue(*lists, recorder.channelListIndex(channel)).value_or(SjisString());
}

ReservationPlan planReservation(const Programme& programme, const Configuration& config,
                                int recorderIndex, const ReservationList* lists) {
    ReservationPlan plan;
    plan.reservation = std::make_unique<Reservation>();
    Reservation& r = *plan.reservation;
    fromProgramme(programme, r, config);
    // The linked preset's options win over the first preset's that the programme brings.
    plan.presetIndex = findLinkedPreset(programme, config);
    if (plan.presetIndex >= 0) r.applyPreset(config.presets->items(plan.presetIndex));
    plan.askUser = config.askPerReservation != 0;
    // A recorder index out of range leaves the value unset and marks the channel unknown, but only
    // when the programme has a channel.
    if (r.channelItem && recorderIndex >= 0 && recorderIndex < config.recorders.count()) {
        const Recorder& recorder = config.recorders.item(recorderIndex);
        const RecorderModels& models = config.models();
        const bool modelKnown = recorder.modelIndex >= 0 && recorder.modelIndex < models.count();
        r.channelValue = modelKnown
                             ? recorderChannelValue(recorder, models.item(recorder.modelIndex),
                                                    *r.channelItem, lists)
                             : recorder.channelText(*r.channelItem);
        plan.channelUnknown = r.channelValue.empty();
    } else if (r.channelItem) {
        plan.channelUnknown = true;
    }
    // An unknown channel forces the dialog even when the configuration says not to ask.
    plan.askUser = plan.askUser || plan.channelUnknown;
    return plan;
}

AiringKey airingKeyOf(const Programme& programme) {
    return {.title = programme.title,
            .channel = programme.channel,
            .episodeNumber = programme.episodeNumber,
            .start = programme.dateTimeStart};
}

AiringKey airingKeyOf(const Reservation& reservation, const ChannelTable& channels,
                      const Recorder* recorder) {
    AiringKey key;
    key.title = reservation.title;
    // The episode suffix is " #" followed by 1 to 6 digits: "News #12" gives title "News" and
    // episode 12, while "Show #1234567" stays whole.
    const size_t mark = key.title.rfind(" #");
    if (mark != SjisString::npos && mark + 2 < key.title.size() &&
        std::all_of(key.title.begin() + static_cast<long>(mark) + 2, key.title.end(), isDigit) &&
        key.title.size() - mark <= 8) {
        key.episodeNumber = std::stoi(key.title.substr(mark + 2));
        key.title.resize(mark);
    }
    // The first matching table index wins, and the loop stops there. An index matches either by
    // the pointer the reservation was made from, or by its recorder channel text equalling the
    // stored value.
    for (int i = 0; i < channels.count() && key.channel < 0; ++i) {
        const Channel& channel = channels.item(i);
        if (reservation.channelItem == &channel ||
            (recorder && !reservation.channelValue.empty() &&
             recorder->channelText(channel) == reservation.channelValue))
            key.channel = i;
    }
    const ReservationTime& s = reservation.dateTimeStart;
    key.start.setFields(s.year, s.month, s.day, s.hour, s.minute);
    return key;
}

std::vector<const Programme*> findOtherAirings(const ProgrammeList& cache, const AiringKey& key,
                                               const FieldDateTime& now, const Reservation& edited,
                                               const ReservationList& list, int skipIndex) {
    std::vector<const Programme*> found;
    if (key.title.empty()) return found;
    ProgrammeTime from;
    from.assign(now);
    // For example, the window is 7 × 24 × 60 = 10080 minutes from now.
    const long long first = from.linearMinutes();
    const long long last = first + kAiringDays * 24 * 60;
    Reservation candidate;
    for (int i = 0; i < cache.count(); ++i) {
        const Programme& p = cache.item(i);
        if (p.title != key.title) continue;
        // The airing the key came from is skipped.
        if (p.channel == key.channel && p.dateTimeStart.compare(key.start) == 0) continue;
        const long long start = p.dateTimeStart.linearMinutes();
        if (start < first) continue;
        const bool bothNumbered = key.episodeNumber > 0 && p.episodeNumber > 0;
        // Two numbered airings with different numbers are different episodes.
        if (bothNumbered && p.episodeNumber != key.episodeNumber) continue;
        const bool sameChannel = key.channel >= 0 && p.channel == key.channel;
        // On the key's channel, an airing is kept only within the seven days. On another channel,
        // or when the key's channel is unknown, it is kept only when both airings are numbered, so
        // unnumbered repeats elsewhere are dropped.
        if (sameChannel ? start > last : !bothNumbered) continue;
        reservationOf(p, edited, candidate);
        // Item skipIndex is left out of the conflict test.
        if (list.findConflict(candidate, skipIndex) >= 0) continue;
        found.push_back(&p);
    }
    // The stable sort keeps cache order among airings that compare equal.
    std::stable_sort(found.begin(), found.end(), [](const Programme* a, const Programme* b) {
        return Programme::compareByStartAndChannel(*a, *b) < 0;
    });
    return found;
}

void moveToAiring(Reservation& reservation, const Programme& programme, const Configuration& config,
                  const Recorder* recorder, const RecorderModel* model,
                  const ReservationList* lists) {
    Reservation made;
    // The reservation is built separately and only the airing's fields are copied, so the
    // recording options of `reservation` stay.
    fromProgramme(programme, made, config);
    reservation.title = made.title;
    reservation.dateTimeStart.assign(made.dateTimeStart);
    reservation.dateTimeStop.assign(made.dateTimeStop);
    reservation.channelItem = made.channelItem;
    // A genre the mapping does not know keeps the one chosen.
    if (made.genre >= 0) reservation.genre = made.genre;
    reservation.comment = made.comment;
    if (recorder && made.channelItem) {
        const SjisString value =
            model ? recorderChannelValue(*recorder, *model, *made.channelItem, lists)
                  : recorder->channelText(*made.channelItem);
        // An empty value keeps the previous channel value instead of clearing it.
        if (!value.empty()) reservation.channelValue = value;
    }
}
