#pragma once
// The recorder client: talks to one recorder through the web pages it serves, one job at
// a time. A job is a fixed list of numbered steps; a step either requests one page (and
// checks and parses the answer when it arrives) or does local work (clearing the list,
// raising an event, choosing the next pass of a loop).
//
// The recorder's web interface is stateful: the page number of its frame page names the
// client's context there, and opening a reservation's detail page (step 4) selects that
// reservation, so that the following form post (step 5) or delete request (step 6) acts
// on it; the index one past the last reservation selects an empty slot.
//
// Everything runs on the UI thread: jobs are started by calls, and steps continue from
// the HTTP client's events, which the dispatcher delivers on that thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/text_encoding.h"
#include "net/http_client.h"
#include "records/recorder_models.h"
#include "records/reservation.h"

class Recorder;

// Step codes. 1..11 request a page; the rest are local.
enum JobStep : int {
    StepEnd = 0,             // end of the job
    StepFrameCheck = 1,      // frame page: the page number (frameNo)
    StepClearList = 2,       // clear Items
    StepList = 3,            // list page: the reservations
    StepDetailOpen = 4,      // select the reservation (or empty slot) at Index
    StepEntry = 5,           // post the entry form built from workItem
    StepDelete = 6,          // delete the selected reservation
    StepDetail = 7,          // detail form page into Items[Index]
    StepBasicInfo = 8,       // detail form page: map channel captions
    StepListInfo = 9,        // detail form page: option lists, then map channel captions
    StepDetailOpenF = 10,    // reservation-info frame page (script-page models)
    StepDetailF = 11,        // the same page again (script-page models)
    StepEndMessage = 12,     // onEndMessage
    StepMsgEntry = 13,       // onMessage "予約を登録中です"
    StepMsgDelete = 14,      // onMessage "予約を削除しています"
    StepMsgInfo = 15,        // onMessage "情報を取得しています"
    StepListRead = 16,       // onListRead
    StepDetailRead = 17,     // onDetailRead
    StepFinished = 18,       // onFinished
    StepItemDone = 19,       // onItemDone (Index)
    StepLoopDone = 20,       // onLoopDone
    StepDeleted = 21,        // onDeleted (deleteCount)
    StepAllDeleted = 22,     // onAllDeleted
    StepLoopDetails = 23,    // next pass of readAllDetails
    StepLoopEntries = 24,    // next pass of enterReservations
    StepLoopDeleteAll = 25,  // next pass of deleteAllReservations
    StepPlace = 26           // find the job's reservation (or the empty slot) in the list
};

// The step's name for the debug logs ("フレームチェック", ...); "" for local steps.
const SjisString& stepName(int code);
bool isRequestStep(int code);

// The step list of the current job.
class JobSteps final {
public:
    std::vector<int> codes;
    int position = 0;

    // Replaces the codes and starts from the first.
    void setSteps(std::vector<int> codes);
    // The code at Position; 0 past the end.
    int current() const;
    void next() { ++position; }
    int count() const { return static_cast<int>(codes.size()); }
};

class RecorderClient final {
public:
    // `dispatcher` delivers the HTTP client's results on the UI thread; `messages` shows
    // the one warning of the client itself ("チャンネル情報取得エラー").
    RecorderClient(IDispatcher& dispatcher, IMessageBox& messages);
    ~RecorderClient();
    RecorderClient(const RecorderClient&) = delete;
    RecorderClient& operator=(const RecorderClient&) = delete;

    // The recorder to talk to (host with scheme, port, user, password); not owned, and it
    // must outlive the client or be replaced. A request step without one fails.
    const Recorder* recorder = nullptr;
    // A copy of the recorder's model: netNaviVersion 3 selects the script-page family,
    // 2 or more unquoted markers; encoderMax, Ex5, netNaviSelectStyle, Folder and
    // audioAutoChapter shape the pages and the entry form.
    RecorderModel model;

    // The recorder's page number from the last frame check; 0 at creation.
    int frameNo = 0;
    // The reservation the job works on, 0-based.
    int index = 0;
    // The reservations and option lists read from the recorder.
    ReservationList items;
    JobSteps steps;
    // The reservation being entered or changed.
    Reservation workItem;
    // Reservations still to be entered by enterReservations (the first one is workItem).
    ReservationList queue;
    // Failures in the current job: the third one ends it.
    int retries = 0;
    int deleteCount = 0;

    HttpClient& http() { return *http_; }
    bool isScriptModel() const { return model.usesScriptPages(); }
    // A job has been started and has neither reached its end nor failed.
    bool running() const { return running_; }
    // Why the last job failed (the step and the cause; for diagnostics, not for users).
    const std::string& errorText() const { return errorText_; }

    // Jobs. Each resets Retries, sets its fields, loads its steps for the model family and
    // performs the first step. Starting a job while another runs replaces it: an answer
    // still on its way for the old job is awaited and ignored before the new job's first
    // request goes out. Owners normally wait for onFinished / onLoopDone / onAllDeleted or
    // onError first. After http().stop() no answer arrives and no further request is made.
    //
    // The list (Items, option lists and channel numbers): frame check, list, option
    // lists; for the script-page models also the detail of the first reservation.
    // Ends with onListRead, onFinished.
    void readList();
    // Enters a new reservation (index = the count of reservations: the empty slot) or
    // changes the one at index, then reads the list back. onMessage, onEntryPosted,
    // onEndMessage, onListRead, onFinished.
    void enterReservation(int index, const Reservation& reservation);
    // Enters every reservation of a non-empty list as new ones, into consecutive empty
    // slots behind the recorder's reservations (the count its list shows at the start of
    // the job). onMessage, onEntryPosted and onItemDone (slot index) for each, then
    // onEndMessage, onFinished, onLoopDone. The list is not read back.
    void enterReservations(const ReservationList& list);
    // Deletes the reservation at index, then reads the list back. Works on the frameNo of
    // an earlier list read. onMessage, onEndMessage, onListRead, onFinished.
    void deleteReservation(int index);
    // Jobs that act on a reservation the caller saw in a list read earlier: the recorder
    // may have dropped or gained reservations since (recorded one-time reservations go,
    // the front panel or another PC adds some), so each reads the list first and acts on
    // where the fresh list has it, found by kListedKeys (and the recorder's number on the
    // script-page models); a new entry goes into the fresh list's empty slot. onPlaced
    // tells the position found. When `listed` is not in the fresh list, or not once, the
    // job stops before it selects anything: onEndMessage, then onTargetMissing.
    //
    // enterReservation into the empty slot of the list read now.
    void enterNewReservation(const Reservation& reservation);
    // enterReservation at the position of `listed`.
    void changeReservation(const Reservation& listed, const Reservation& changed);
    // deleteReservation at the position of `listed`; the list is read before the delete.
    void deleteReservation(const Reservation& listed);
    // readDetail at the position of `listed`.
    void readDetail(const Reservation& listed);
    // What identifies a listed reservation for this client's family.
    unsigned listedKeys() const;
    // Deletes the first reservation and reads the list again until the list is empty;
    // an empty list (the earlier one included) ends it without a delete request. Works on
    // the frameNo and Items of an earlier list read. onMessage, onDeleted (passes so far,
    // from 0) per pass, then onEndMessage, onFinished, onAllDeleted. A pass that leaves the
    // list as long as it was counts as a failure (the recorder refuses to delete).
    void deleteAllReservations();
    // Reads the list, then the detail of the reservation at index into Items.
    // onMessage, onEndMessage, onFinished, onDetailRead.
    void readDetail(int index);
    // Reads the list and the detail of every reservation. onMessage; onItemDone (index)
    // for each reservation after the first; onEndMessage, onFinished, onLoopDone.
    void readAllDetails();

    // Events, each optional, raised on the UI thread with this client as sender. A handler
    // may start another job (the current one then stops where it is) or destroy the client.
    //
    // A job failed three times: onEndMessage comes first, then onError; the job stops.
    std::function<void(RecorderClient& sender)> onError;
    // The entry form has been posted (the answer is not examined).
    std::function<void(RecorderClient& sender)> onEntryPosted;
    // Items holds a freshly read list.
    std::function<void(RecorderClient& sender)> onListRead;
    // Items[Index] holds a freshly read detail (readDetail).
    std::function<void(RecorderClient& sender)> onDetailRead;
    // Progress text for the progress window; onEndMessage takes it away again.
    std::function<void(RecorderClient& sender, const SjisString& text)> onMessage;
    std::function<void(RecorderClient& sender)> onEndMessage;
    // The job's work is done (readDetail still raises onDetailRead afterwards; the loops
    // raise their own completion event afterwards).
    std::function<void(RecorderClient& sender)> onFinished;
    // Debug log: each request's description and each received page, with the step name.
    std::function<void(RecorderClient& sender, const SjisString& stepName, const SjisString& text)>
        onReceiveLog;
    std::function<void(RecorderClient& sender, const SjisString& stepName, const SjisString& text)>
        onRequestLog;
    // enterReservations: one reservation posted into slot `index`; readAllDetails: the
    // detail of the reservation at `index` read.
    std::function<void(RecorderClient& sender, int index)> onItemDone;
    // enterReservations or readAllDetails has finished.
    std::function<void(RecorderClient& sender)> onLoopDone;
    // deleteAllReservations: `count` passes completed before this one's end.
    std::function<void(RecorderClient& sender, int count)> onDeleted;
    std::function<void(RecorderClient& sender)> onAllDeleted;
    // The job has found its place in the list it read first: Index is the reservation it
    // acts on, or the empty slot of a new entry.
    std::function<void(RecorderClient& sender)> onPlaced;
    // The reservation the job was to act on is missing from the fresh list (`several`:
    // more than one reservation looks like it). The job has stopped; nothing was sent.
    std::function<void(RecorderClient& sender, bool several)> onTargetMissing;

private:
    enum class Placement { None, NewSlot, Listed };
    void startJob(std::vector<int> steps, bool indexFromList = false,
                  Placement placement = Placement::None);
    void setTarget(const Reservation& listed);
    bool place();
    void perform();
    bool runLocalStep(int code);
    void request(int code);
    void received(const SjisString& page);
    bool answered();
    // `code`: the step that failed, when it is not the current one.
    void failed(std::string why, int code = -1);
    bool handle(int code, std::string_view page);
    SjisString detailQuery() const;
    bool alive(const std::shared_ptr<bool>& token, unsigned serial) const {
        return *token && serial == serial_;
    }
    // Raises an event; false when the handler ended this job (or the client).
    template <class Event, class... Args>
    bool raise(const Event& event, Args&&... args);

    IMessageBox& messages_;
    std::unique_ptr<HttpClient> http_;
    std::shared_ptr<bool> alive_;
    unsigned serial_ = 0;  // the current job
    // One request at a time: the job of the request not yet answered, and whether the
    // current job's request waits for that answer (a job started while another's request
    // was on its way).
    bool inFlight_ = false;
    unsigned inFlightSerial_ = 0;
    bool waiting_ = false;
    bool running_ = false;
    bool bulkIndexFromList_ = false;  // enterReservations: take Index from the next list read
    int deletePassCount_ = -1;        // deleteAllReservations: the list's count at the last pass
    Placement placement_ = Placement::None;
    Reservation target_;  // Placement::Listed: the reservation as the caller saw it
    std::string errorText_;
};
