#pragma once
// Between the guide and the recorders: a reservation made from a programme, and the
// matcher that marks guide programmes a recorder already holds a reservation for.

#include <functional>
#include <vector>

class Channel;
class ChannelTable;
class Configuration;
class GenreMap;
class Recorder;
class Programme;
class ProgrammeList;
class RecordingPresets;
class ReservationList;
class Reservation;

// Fills a reservation from a programme: channel, times, title (" #" and the episode
// number when given), genre through the user's mapping, description, the recording
// options of the first preset, and the channel's extension minutes when the
// programme may run long.
void fromProgramme(const Programme& programme, Reservation& reservation,
                   const ChannelTable& channels, const GenreMap& genre,
                   const RecordingPresets& presets);
void fromProgramme(const Programme& programme, Reservation& reservation,
                   const Configuration& config);

// Whether a reservation of `recorder`'s list is on the recorder's line for `channel`.
// Frame-page recorders: the line's channel value (above 0, "not assigned" otherwise)
// is the value found for the reservation's listed channel. Script-page recorders: the
// line points into the list's own channels, and the reservation's listed caption is the
// caption at that very position (the same caption can stand in several media).
bool reservationOnChannel(const Reservation& reservation, const Recorder& recorder,
                          const ReservationList& list, const Channel& channel);

// Whether an active reservation of `recorder`'s `list` records the programme: on the
// programme's channel, and the programme (less its last five minutes when it lasts
// more than ten) inside the reservation's window on a day it records.
bool matches(const Reservation& reservation, const Programme& programme, const Recorder& recorder,
             const ReservationList& list, const ChannelTable& channels);

// One recorder's current reservation list, as its job runner holds it.
struct RecorderReservations {
    int recorderIndex = 0;                  // position in the recorder list
    const Recorder* recorder = nullptr;     // not owned, never null
    const ReservationList* list = nullptr;  // not owned, never null
};
using ReservationLists = std::vector<RecorderReservations>;
// Supplies the recorders' current lists, in recorder-list order (the job runners).
using ReservationSource = std::function<ReservationLists()>;

// Sets Reserved (and reservedRecorder, the last matching recorder) on one programme;
// a programme no reservation matches keeps its mark.
void markReservedProgramme(Programme& programme, const ReservationLists& lists,
                           const ChannelTable& channels);
// Clears every programme's mark, then marks the programmes that match.
void markReservedProgrammes(ProgrammeList& cache, const ReservationLists& lists,
                            const ChannelTable& channels);

// Hooks the guide list's reserved-mark seam, so that programmes it copies or merges
// in are marked against the lists `source` supplies at that moment. `channels` and
// whatever `source` refers to must outlive the hook (or the hook is reset).
void connectReservedMarks(ProgrammeList& cache, const ChannelTable& channels,
                          ReservationSource source);
