#pragma once
// The pages of the frame-page recorders (netNaviVersion 0..2) and the entry form they accept.
// Every parser takes the page as it arrived (CP932, basic entities decoded) and fills or
// returns data; none keeps state, so each can be tried on a captured page.

#include <string_view>
#include <vector>

#include "base/text_encoding.h"

class RecorderModel;
class Reservation;
class ReservationList;

// The recorder's page number from its frame page ("program/b_prgrm.htm"); 0 when the
// page carries none (an error or login page).
int parseFrameNumber(std::string_view page);

// The marker that starts row `row` (1-based) of the list page: the row cell shows the
// last two digits of the number.
SjisString frameListRowMarker(int row);

// The list page ("program/<p>/program.htm"): clears the reservations of `items` (the
// option lists stay) and appends one per row, up to the first empty slot ("---").
void parseFrameList(std::string_view page, const RecorderModel& model, ReservationList& items);

// The detail form page ("program/<p>/proginfo.htm") into one reservation: folder, genre,
// channel, the select options, the description; sets hasDetail. Returns false when the
// reservation is left without a channel value (the caller warns the user).
bool parseFrameDetail(std::string_view page, const RecorderModel& model, Reservation& item);

// The chosen value of the select `name`: `secondStyle` is the model's netNaviSelectStyle;
// `quoted` whether the first style finds the name in double quotes. "" when nothing is
// selected or there is no such select.
SjisString selectedValue(std::string_view page, std::string_view name, bool quoted,
                         bool secondStyle);

// The option lists of the detail form page: folders, genres and channels (the captions
// without half-width spaces), then the channel numbers of the reservations.
void parseFrameOptions(std::string_view page, const RecorderModel& model, ReservationList& items);

// For each reservation, channelNumber := the channel value whose caption equals its
// channelText (unchanged when no caption does).
void mapChannelCaptions(ReservationList& items);

// The text without any "<br>" (in any letter case).
SjisString removeBrTags(std::string_view text);
// Entry `position` of an option code table; entry 0 for a position outside it.
const SjisString& optionCode(const std::vector<SjisString>& codes, int position);
// Position of the first code equal to `code`, 0 when none is.
int codePosition(const std::vector<SjisString>& codes, std::string_view code);
// A whole decimal number, 0 when the text is not one.
int pageInt(std::string_view text);

// Form values travel in a urlencoded body: "&", "=", "%" and "+" in a value would cut or
// inject fields, so exactly those bytes are escaped ("%26", "%3D", "%25", "%2B"), as a
// browser does; every other byte, Shift-JIS included, goes as it is.
SjisString formValue(std::string_view value);

// "genre=": the genre list's value at Genre when there is one, else Genre in decimal.
SjisString genreFormValue(const Reservation& item, const ReservationList& lists);

// The entry form lines ("key=value", values through formValue) of the frame-page models,
// for a reservation on `model` with the option lists of `lists`; join with joinQuery.
std::vector<SjisString> frameEntryForm(const Reservation& item, const RecorderModel& model,
                                       const ReservationList& lists);
