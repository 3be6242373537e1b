#pragma once
// Between the guide and the recorders: a reservation made from a programme, and the
// matcher that marks guide programmes a recorder already holds a reservation for.

#include <functional>
#include <vector>

class TConfigChannelItems;
class TConfigData;
class TDataGenruItems;
class TDataRdItem;
class TDataTvItem;
class TDataTvItems;
class TRdRecConfigItems;
class TRdScheduleItems;
class TRdSchedulelItem;

// Fills a reservation from a programme: channel, times, title (" #" and the episode
// number when given), genre through the user's mapping, description, the recording
// options of the first preset, and the channel's extension minutes when the
// programme may run long.
void fromProgramme(const TDataTvItem& programme, TRdSchedulelItem& reservation,
                   const TConfigChannelItems& channels, const TDataGenruItems& genru,
                   const TRdRecConfigItems& presets);
void fromProgramme(const TDataTvItem& programme, TRdSchedulelItem& reservation,
                   const TConfigData& config);

// Whether an active reservation on `recorder` records the programme: the same
// recorder channel, and the programme (less its last five minutes when it lasts
// more than ten) inside the reservation's window on a day it records.
bool matches(const TRdSchedulelItem& reservation, const TDataTvItem& programme,
             const TDataRdItem& recorder, const TConfigChannelItems& channels);

// One recorder's current reservation list, as its job runner holds it.
struct TRecorderReservations {
    int rdIndex = 0;                         // position in the recorder list
    const TDataRdItem* recorder = nullptr;   // not owned, never null
    const TRdScheduleItems* list = nullptr;  // not owned, never null
};
using TReservationLists = std::vector<TRecorderReservations>;
// Supplies the recorders' current lists, in recorder-list order (the job runners).
using TReservationSource = std::function<TReservationLists()>;

// Sets Reserved (and ReservedRdIndex, the last matching recorder) on one programme;
// a programme no reservation matches keeps its mark.
void markReservedProgramme(TDataTvItem& programme, const TReservationLists& lists,
                           const TConfigChannelItems& channels);
// Clears every programme's mark, then marks the programmes that match.
void markReservedProgrammes(TDataTvItems& cache, const TReservationLists& lists,
                            const TConfigChannelItems& channels);

// Hooks the guide list's reserved-mark seam, so that programmes it copies or merges
// in are marked against the lists `source` supplies at that moment. `channels` and
// whatever `source` refers to must outlive the hook (or the hook is reset).
void connectReservedMarks(TDataTvItems& cache, const TConfigChannelItems& channels,
                          TReservationSource source);
