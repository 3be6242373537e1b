#pragma once
// Making a reservation from a guide programme: the preset linked to it, the channel
// value the recorder's form takes, the reservation itself with whether the user must
// be asked, and the other airings of the same programme that would not overlap.
// Shared by the windows and the command line.

#include <memory>
#include <optional>
#include <vector>

#include "base/field_date_time.h"
#include "base/text_encoding.h"

class Channel;
class ChannelTable;
class Configuration;
class GenreMap;
class Programme;
class ProgrammeList;
class Recorder;
class RecorderModel;
class RecordingPresets;
class Reservation;
class ReservationList;

// Index of the first preset whose link is on, whose linked genre is the programme's
// recorder genre (through the user's genre mapping), and whose linked marks fit the
// programme: a preset linked to no mark fits any programme, otherwise one of its marks
// must be on the programme. -1 when none fits.
int findLinkedPreset(const Programme& programme, const GenreMap& genres,
                     const RecordingPresets& presets);
int findLinkedPreset(const Programme& programme, const Configuration& config);

// The script-page channel value "medium,position,list index" for entry `listIndex` of a
// recorder's channel options (its position among the entries of its channel list, and the
// position of its broadcast medium among the editor's four media). None when the entry is
// not in one of those four lists.
std::optional<SjisString> scriptChannelValue(const ReservationList& lists, int listIndex);
// The four broadcast media of the script-page editor by the channel-list number each
// stands for: terrestrial analogue 1, terrestrial digital 3, BS digital 4, CS 110 5.
int scriptMediumCode(int mediumPosition);

// What a recorder's entry form takes as the channel of a guide channel: the recorder's
// channel text (frame-page models), or the script-page value from its channel options
// (script-page models; needs the options read from the recorder). Empty when unknown.
SjisString recorderChannelValue(const Recorder& recorder, const RecorderModel& model,
                                const Channel& channel, const ReservationList* lists);

struct ReservationPlan {
    std::unique_ptr<Reservation> reservation;  // never null
    int presetIndex = -1;                      // the linked preset, -1 none
    bool channelUnknown = false;               // the recorder has no channel for it
    bool askUser = false;                      // the reservation dialog must be shown
};

// A reservation of `programme` for recorder `recorderIndex` of the configuration: the
// programme's fields, the linked preset's recording options (over the first preset's),
// the recorder's channel value. `lists` are the recorder's option lists as last read
// (may be null). The user is asked when the configuration says so or the channel is
// unknown.
ReservationPlan planReservation(const Programme& programme, const Configuration& config,
                                int recorderIndex, const ReservationList* lists);

// What identifies a programme among its airings.
struct AiringKey {
    SjisString title;       // without the " #n" of the episode
    int channel = -1;       // guide channel index, -1 when unknown
    int episodeNumber = 0;  // 0 when not given
    FieldDateTime start;    // the airing itself, which is not another one
};
AiringKey airingKeyOf(const Programme& programme);
// From a reservation: the title less a trailing " #n" (taken as the episode), the guide
// channel it was made from, or the table channel whose recorder channel value it carries.
AiringKey airingKeyOf(const Reservation& reservation, const ChannelTable& channels,
                      const Recorder* recorder);

// Other airings of the programme in the cache, earliest first: the same title on the
// same channel starting within seven days from `now`, or the same title and episode
// number on another channel; never an airing of another episode, never one that has
// started, and only those that, reserved with `edited`'s encoder, would overlap nothing
// in `list` (other than item `skipIndex`).
std::vector<const Programme*> findOtherAirings(const ProgrammeList& cache, const AiringKey& key,
                                               const FieldDateTime& now, const Reservation& edited,
                                               const ReservationList& list, int skipIndex);

// Moves `reservation` to another airing: its title, times, channel, genre and
// description from the programme; the recording options stay.
void moveToAiring(Reservation& reservation, const Programme& programme, const Configuration& config,
                  const Recorder* recorder, const RecorderModel* model,
                  const ReservationList* lists);
