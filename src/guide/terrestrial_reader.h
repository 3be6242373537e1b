#pragma once
// The terrestrial and BS guide reader for the site "ON TV JAPAN": one grid page per
// group of stations (area code and page number) and six-hour slot, parsed a few cells
// per driver tick.
//
// Reading order: for each slot from 04:00 of today's guide day (04:00, 10:00, 16:00,
// 22:00 of each day) while the slot is earlier than endBound, every group in order.
// A page that fails, or arrives without the end-of-grid marker, is asked for again after
// the site's back-off pause. A cell is filed under
// the first channel found on this guide with the cell's station code; a station the
// table does not have yields nothing (it is never filed under another channel).

#include <memory>
#include <string_view>

#include "guide/guide_reader.h"
#include "net/http_client.h"
#include "records/channel_table.h"

// Path of the grid pages below the site's base address.
inline constexpr std::string_view kTvGuideGridPath = "program/gridNormal.php";

// The grid page query: "frame=off&tikicd=0123&way=v&genre=all&hour_select=6&
// s_hiduke=20061206&s_jikan=0400&page=1" for area "0123", page number 0, that slot.
SjisString tvGuideQuery(std::string_view addressNumber, int pageNo, const FieldDateTime& slot);

// What one programme cell of a grid page says, before it is given a channel.
struct GuideCell {
    SjisString title;
    int genre = 10;  // position in the site's genre table; 10 ("なし") when not in it
    SjisString genreText;
    ProgrammeTime dateTimeStart;
    ProgrammeTime dateTimeStop;
    SjisString stationCode;  // the four characters before the last three of the link
    SjisString comment;      // without line breaks
};

// Parses a programme cell of the page for slot `pagePosition`. Its date and hour place
// the stop (a stop hour before the slot's lies on the next day); the start lies the
// clock-time length before the stop, which may be on the day before. False when the
// cell's times are not times, it lasts no time, or it has no link.
bool parseGuideCell(std::string_view cell, const FieldDateTime& pagePosition, GuideCell& out);

class TerrestrialReader final : public GuideReader {
public:
    static constexpr int kParseStepsPerTick = 10;

    explicit TerrestrialReader(const GuideReaderLinks& links);
    ~TerrestrialReader() override;

    // Requests the next page when none is out and the site is not being left alone, then
    // runs ten parse steps.
    void step() override;
    void resetPosition() override;
    void requestPage() override;
    // Next group; after the last, the next slot (a new guide day clears the channels'
    // extension state).
    bool nextPage() override;
    void startFromToday() override;
    void cancel() override;
    // One group per distinct area code and page number among the visible channels
    // found on this guide, in table order.
    void buildChannelList() override;
    // "GetDateTimeTvGuide": the slot to read next; only ever moves the position forward.
    bool loadState(const KeyedRecord& state) override;
    bool saveState(KeyedRecord& state) const override;

    // The HTTP client's handlers; public so that captured pages can be fed in.
    void pageReceived(const SjisString& text);
    void pageFailed();
    // Clears Items and takes `slot` as the position of the page about to arrive.
    void preparePage(const ProgrammeTime& slot);
    // One step of the page parser: 1 cut to the grid, 2 next cell, 3 parse the cell.
    void parseStep();

    const ProgrammeTime& position() const { return position_; }
    void setPosition(const ProgrammeTime& slot) { position_.assign(slot); }
    const ProgrammeTime& pagePosition() const { return pagePosition_; }
    int groupIndex() const { return groupIndex_; }
    const ChannelTable& groups() const { return groups_; }
    bool waiting() const { return waiting_; }
    bool cancelRequested() const { return cancelRequested_; }
    int parseState() const { return parseState_; }
    // For request and page logging.
    HttpClient& http() { return *http_; }

private:
    void parseCell();
    void pageFinished();

    std::unique_ptr<HttpClient> http_;
    ProgrammeTime pagePosition_;
    ProgrammeTime position_;
    int groupIndex_ = 0;
    bool cancelRequested_ = false;
    ChannelTable groups_;
    bool waiting_ = false;
    SjisString pageText_;
    std::string_view rest_;  // the unparsed part of pageText_
    SjisString cell_;
    int parseState_ = 0;
    int droppedProgrammes_ = 0;  // of the page being read, past the cap
};
