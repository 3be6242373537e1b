#pragma once
// The CS guide readers: SKY PerfecTV (CS analogue, `CsAnalogReader`) and SKY PerfecTV 110
// (CS digital, `CsDigitalReader`). Each reads one programme sheet per channel and day,
// parses it whole when it arrives, runs the episode analysis on every programme and
// keeps one of programmes that are the same (`mergeUnique`).
//
// Reading order: from 04:00 of today's guide day, day by day while the day is earlier
// than endBound, every selected channel in table order. A sheet is tried six times, each
// try after the site's back-off pause; after that onError fires and the sheet is started
// again, with a fresh count, once the pause is over. A sheet that is not complete (CS
// analogue: no "ホームページ内"; CS digital: no end of the sheet block; a channel the site
// does not know) is asked for again after the pause too. Programmes are filed under the first
// channel of this guide with the sheet's channel number (another kind's channel with the
// same number only when there is none).

#include <memory>
#include <string_view>

#include "guide/guide_reader.h"
#include "net/http_client.h"
#include "records/channel_table.h"

inline constexpr std::string_view kCsAnalogSheetPath = "prog/ProgramSheet";
inline constexpr std::string_view kCsDigitalSheetPath = "prog110/ProgramSheet";

// "list=300&list=201&FROM=1-5-2006&x=87&y=14" for channel 300 on 2006-01-05.
SjisString csAnalogQuery(int channelNumber, const FieldDateTime& day);
// "&list=800&FROM=12-24-2006&submit= 表 示 " for channel 800 on 2006-12-24.
SjisString csDigitalForm(int channelNumber, const FieldDateTime& day);

// What the two readers share: position, channel list, retries and the finishing of
// each parsed programme.
class CsReader : public GuideReader {
public:
    // Tries of one sheet in a row before onError.
    static constexpr int kTries = 6;

    ~CsReader() override;

    // When none is out and the site is not being left alone: tries the failed sheet
    // again, or requests the sheet at the position.
    void step() override;
    void requestPage() override;
    // Next channel; after the last, the first channel of the next day (returns true).
    bool nextPage() override;
    void startFromToday() override;
    void cancel() override;
    // Copies of the visible channels found on this guide, in table order.
    void buildChannelList() override;
    // The day and channel index to read next, as stored; a day before today's guide day
    // becomes today's, from its first channel.
    bool loadState(const KeyedRecord& state) override;
    bool saveState(KeyedRecord& state) const override;

    // Starts the sheet of channel number `channelNo` for `day`: preparePage, then send.
    void startPage(int channelNumber, const ProgrammeTime& day);
    // Everything of startPage but sending (for captured sheets).
    void preparePage(int channelNumber, const ProgrammeTime& day);
    // The HTTP client's handlers; public so that captured sheets can be fed in.
    void pageReceived(const SjisString& text);
    void pageFailed();

    const ProgrammeTime& position() const { return position_; }
    void setPosition(const ProgrammeTime& day) { position_.assign(day); }
    int listIndex() const { return listIndex_; }
    const ChannelTable& channels() const { return channels_; }
    const ProgrammeTime& pageDate() const { return pageDate_; }
    int sheetChannelNumber() const { return sheetChannelNumber_; }
    int pageChannelIndex() const { return pageChannelIndex_; }
    int retryCount() const { return retryCount_; }
    bool waiting() const { return waiting_; }
    bool cancelRequested() const { return cancelRequested_; }
    HttpClient& http() { return *http_; }

protected:
    struct Keys {
        std::string_view position;  // "GetDateTimeCsAnalog" / "GetDateTimeCsDigital"
        std::string_view index;     // "ChannelIndexCsAnalog" / "ChannelIndexCsDigital"
    };
    CsReader(const GuideReaderLinks& links, SjisString siteName, int kind, Keys keys,
             bool convertEuc);

    // Sends the request of the current sheet.
    virtual void send() = 0;
    // Parses a received sheet into Items; false when the page is not a sheet.
    virtual bool parsePage(const SjisString& text) = 0;

    // A new programme on the sheet's channel, dated pageDate.
    std::unique_ptr<Programme> newProgramme() const;
    // Sets the times (stop after midnight when before the start, except that a first row
    // crossing midnight began the evening before; between rows the sheet's day moves on
    // when the start hour goes back), analyses episodes and keeps what is new.
    void addProgramme(Programme& p, int startHour, int startMinute, int stopHour, int stopMinute);
    // A row of the sheet that gives no programme (off the air, no stop time): the rows
    // after it are no longer the sheet's opening row.
    void passOverRow() { rowRead_ = true; }
    bool usesChannel(const Channel& channel) const;
    // Position := today's guide day, first channel, when it lies before it.
    void clampToToday();

    std::unique_ptr<HttpClient> http_;

private:
    int kind_;  // the broadcast kind this guide lists
    Keys keys_;
    ProgrammeTime pageDate_;
    int sheetChannelNumber_ = 0;
    int pageChannelIndex_ = 0;
    int previousStartHour_ = -1;
    bool rowRead_ = false;  // a row of the sheet has been read, kept or not
    int retryCount_ = 0;
    int droppedEpisodes_ = 0;  // of the page being read, past the caps
    int droppedProgrammes_ = 0;
    bool retryPending_ = false;  // the sheet failed and is to be tried again
    bool waiting_ = false;
    bool cancelRequested_ = false;
    ChannelTable channels_;
    ProgrammeTime position_;
    int listIndex_ = 0;
};

class CsAnalogReader final : public CsReader {
public:
    explicit CsAnalogReader(const GuideReaderLinks& links);

protected:
    void send() override;
    bool parsePage(const SjisString& text) override;
};

class CsDigitalReader final : public CsReader {
public:
    explicit CsDigitalReader(const GuideReaderLinks& links);

protected:
    void send() override;
    bool parsePage(const SjisString& text) override;
};
