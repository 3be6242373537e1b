#pragma once
// The pages of the script-page recorders (netNaviVersion 3), which carry their data in script
// variables and arrays, and the entry form they accept. Parsers as in get_rd_rec_pages.h.

#include <string_view>
#include <vector>

#include "base/text_encoding.h"

class Reservation;
class ReservationList;

// Channel tags of ReservationList::channelTags for these models: 0 the broadcast media,
// then the channel arrays in this order.
enum ScriptChannelTag : int {
    TagMedia = 0,
    TagUva = 1,  // terrestrial analogue
    TagBsa = 2,  // BS analogue
    TagUvd = 3,  // terrestrial digital
    TagBsd = 4,  // BS digital
    TagCsd = 5,  // CS digital
};

// The page number from the frame page ("reserve/b_rsv.htm"); 0 when there is none.
int parseScriptFrameNumber(std::string_view page);

// The list page: clears the reservations of `items` (the option lists stay) and appends
// one per entry of the c1..c8 arrays of the drawing area.
void parseScriptList(std::string_view page, ReservationList& items);

// The reservation page ("reserve/<p>/rsvinfo.htm") into one reservation; `lists` supplies
// the channel values the channel position is looked up in. Reading stops at the first
// value that makes no sense (the rest keep their values); hasDetail is set either way.
void parseScriptDetail(std::string_view page, const ReservationList& lists, Reservation& item);

// The option arrays: broadcast media and channels (tagged), priorities, folders, genres;
// then the channel numbers of the reservations.
void parseScriptOptions(std::string_view page, ReservationList& items);

// The reservation's rate position for the recorder's own rate position ("vrate_current"),
// -1 outside 0..45.
int scriptRatePosition(int recorderPosition);
// The recorder form code ("vrate=") of the rate at a reservation's rate position, chosen
// by the rate's name, so a rate read from the recorder goes back as the same rate.
const SjisString& scriptRateCode(int ratePosition);

// channelValue "m,k,n": broadcast medium, position in its channel list, position in the
// channel values (0 for a missing or non-numeric part).
struct ScriptChannel {
    int medium = 0;
    int listPosition = 0;
    int valuePosition = 0;
};
ScriptChannel splitScriptChannel(std::string_view channelValue);

// The entry form lines of the script-page models (values through formValue).
std::vector<SjisString> scriptEntryForm(const Reservation& item, const ReservationList& lists);
