#include "recorder/recorder_client.h"

#include <string>
#include <utility>

#include "net/page_scanning.h"
#include "recorder/frame_pages.h"
#include "recorder/script_pages.h"
#include "records/recorders.h"

namespace {

using Steps = std::vector<int>;

// Step lists of the jobs and loop passes: frame-page models / script-page models.
struct FamilySteps {
    Steps frame;
    Steps script;
    const Steps& forFamily(bool isScript) const { return isScript ? script : frame; }
};

const FamilySteps kReadList{{1, 2, 3, 4, 9, 16, 18}, {1, 2, 3, 10, 4, 11, 7, 9, 16, 18}};
const FamilySteps kEnterReservation{{13, 1, 3, 4, 9, 5, 1, 2, 3, 4, 9, 12, 16, 18},
                                    {13, 1, 3, 10, 4, 11, 9, 5, 1, 2, 3, 10, 4, 11, 9, 12, 16, 18}};
const FamilySteps kEnterReservations{{13, 1, 3, 4, 9, 5, 19, 24},
                                     {13, 1, 3, 10, 4, 11, 9, 5, 19, 24}};
const FamilySteps kDeleteReservation{{14, 4, 6, 1, 2, 3, 4, 8, 9, 12, 16, 18},
                                     {14, 10, 4, 6, 1, 2, 3, 10, 4, 11, 7, 9, 12, 16, 18}};
const Steps kDeleteAll{14, 25};
// The jobs on a listed reservation: the same with the list read first (delete) and the
// reservation found again in it (26) before anything is selected.
const FamilySteps kEnterPlaced{{13, 1, 3, 26, 4, 9, 5, 1, 2, 3, 4, 9, 12, 16, 18},
                               {13, 1, 3, 26, 10, 4, 11, 9, 5, 1, 2, 3, 10, 4, 11, 9, 12, 16, 18}};
const FamilySteps kDeletePlaced{{14, 1, 3, 26, 4, 6, 1, 2, 3, 4, 8, 9, 12, 16, 18},
                                {14, 1, 3, 26, 10, 4, 6, 1, 2, 3, 10, 4, 11, 7, 9, 12, 16, 18}};
const FamilySteps kReadDetailPlaced{{15, 1, 2, 3, 26, 4, 7, 9, 12, 18, 17},
                                    {15, 1, 2, 3, 26, 10, 4, 11, 7, 9, 12, 18, 17}};
const FamilySteps kReadDetail{{15, 1, 2, 3, 4, 7, 9, 12, 18, 17},
                              {15, 1, 2, 3, 10, 4, 11, 7, 9, 12, 18, 17}};
const FamilySteps kReadAllDetails{{15, 1, 2, 3, 4, 7, 9, 23}, {15, 1, 2, 3, 10, 4, 7, 11, 9, 23}};
const FamilySteps kNextDetail{{4, 7, 9, 19, 23}, {10, 4, 11, 7, 9, 19, 23}};
const FamilySteps kNextEntry{{1, 4, 9, 5, 19, 24}, {1, 10, 4, 9, 5, 19, 24}};
// One pass of deleteAllReservations: delete the first reservation, read the list again.
const FamilySteps kDeletePass{{4, 6, 21, 1, 3, 25}, {10, 4, 6, 21, 1, 3, 25}};
const Steps kLoopDone{12, 18, 20};
const Steps kAllDeleted{12, 18, 22};

SjisString decimal(int value) { return std::to_string(value); }

// Steps whose answer is not examined.
bool answerExamined(int code) { return code != StepEntry && code != StepDelete; }

}  // namespace

const SjisString& stepName(int code) {
    static const std::vector<SjisString> names = [] {
        std::vector<SjisString> v;
        for (const char* name :
             {"", "フレームチェック", "録画予約一覧クリア", "録画予約リスト取得", "予約詳細取得１",
              "予約登録", "予約情報削除", "予約情報取得２", "予約基本情報取得",
              "予約一覧基本情報取得", "予約詳細取得１Ｆ", "予約情報取得２Ｆ"})
            v.push_back(J(name));
        return v;
    }();
    static const SjisString none;
    return code >= 0 && static_cast<size_t>(code) < names.size() ? names[static_cast<size_t>(code)]
                                                                 : none;
}

bool isRequestStep(int code) {
    return code >= StepFrameCheck && code <= StepDetailF && code != StepClearList;
}

void JobSteps::setSteps(std::vector<int> newCodes) {
    codes = std::move(newCodes);
    position = 0;
}

int JobSteps::current() const {
    return position >= 0 && position < count() ? codes[static_cast<size_t>(position)] : StepEnd;
}

RecorderClient::RecorderClient(IDispatcher& dispatcher, IMessageBox& messages)
    : messages_(messages),
      http_(std::make_unique<HttpClient>(dispatcher)),
      alive_(std::make_shared<bool>(true)) {
    // The parsers find their markers on the page as it came and decode each field once:
    // decoded first, a "<" in a description would end it.
    http_->setDecodeEntities(false);
    http_->onRequestLog = [this](HttpClient&, const SjisString& text) {
        raise(onRequestLog, stepName(steps.current()), text);
    };
    http_->onReceiveLog = [this](HttpClient&, const SjisString& text) {
        if (running_ && inFlight_ && inFlightSerial_ == serial_)
            raise(onReceiveLog, stepName(steps.current()), text);
    };
    http_->onReceive = [this](HttpClient&, const SjisString& text) { received(text); };
    http_->onError = [this](HttpClient& sender) {
        if (answered()) failed(sender.errorText());
    };
}

RecorderClient::~RecorderClient() { *alive_ = false; }

template <class Event, class... Args>
bool RecorderClient::raise(const Event& event, Args&&... args) {
    if (!event) return true;
    const std::shared_ptr<bool> token = alive_;
    const unsigned serial = serial_;
    const Event handler = event;  // the handler may replace the event while it runs
    handler(*this, std::forward<Args>(args)...);
    if (!*token) return false;  // the handler destroyed this client: touch nothing of it
    return alive(token, serial);
}

// --- jobs -------------------------------------------------------------------

void RecorderClient::startJob(std::vector<int> codes, bool indexFromList, Placement placement) {
    ++serial_;
    placement_ = placement;
    retries = 0;
    running_ = true;
    bulkIndexFromList_ = indexFromList;
    errorText_.clear();
    steps.setSteps(std::move(codes));
    perform();
}

void RecorderClient::readList() {
    index = 0;
    startJob(kReadList.forFamily(isScriptModel()));
}

void RecorderClient::enterReservation(int slot, const Reservation& reservation) {
    if (&reservation != &workItem) workItem.assign(reservation);
    index = slot;
    startJob(kEnterReservation.forFamily(isScriptModel()));
}

void RecorderClient::enterReservations(const ReservationList& list) {
    queue.assignFrom(list);
    if (queue.count() == 0) {
        // Nothing to enter: finish at once rather than leave the caller waiting.
        startJob(kLoopDone);
        return;
    }
    index = items.count();
    workItem.assign(queue.items(0));
    startJob(kEnterReservations.forFamily(isScriptModel()), true);
}

void RecorderClient::deleteReservation(int position) {
    index = position;
    startJob(kDeleteReservation.forFamily(isScriptModel()));
}

void RecorderClient::deleteAllReservations() {
    index = 0;
    deleteCount = 0;
    deletePassCount_ = -1;
    startJob(kDeleteAll);
}

void RecorderClient::readDetail(int position) {
    index = position;
    startJob(kReadDetail.forFamily(isScriptModel()));
}

unsigned RecorderClient::listedKeys() const {
    // The script pages number reservations; a reservation deleted and entered again
    // under the same title is another one there.
    return kListedKeys | (isScriptModel() ? kKeyRecorderNumber : 0u);
}

void RecorderClient::setTarget(const Reservation& listed) {
    if (&listed == &target_) return;
    target_.assign(listed);
    target_.recorderNumber = listed.recorderNumber;
}

void RecorderClient::enterNewReservation(const Reservation& reservation) {
    if (&reservation != &workItem) workItem.assign(reservation);
    index = items.count();
    startJob(kEnterPlaced.forFamily(isScriptModel()), false, Placement::NewSlot);
}

void RecorderClient::changeReservation(const Reservation& listed, const Reservation& changed) {
    setTarget(listed);
    if (&changed != &workItem) workItem.assign(changed);
    index = -1;
    startJob(kEnterPlaced.forFamily(isScriptModel()), false, Placement::Listed);
}

void RecorderClient::deleteReservation(const Reservation& listed) {
    setTarget(listed);
    index = -1;
    startJob(kDeletePlaced.forFamily(isScriptModel()), false, Placement::Listed);
}

void RecorderClient::readDetail(const Reservation& listed) {
    setTarget(listed);
    index = -1;
    startJob(kReadDetailPlaced.forFamily(isScriptModel()), false, Placement::Listed);
}

// Step 26 on the list just read: Index := the job's place in it. False when the job
// stopped (its reservation is missing) or a handler took over.
bool RecorderClient::place() {
    if (placement_ == Placement::NewSlot) {
        index = items.count();
    } else if (placement_ == Placement::Listed) {
        const unsigned keys = listedKeys();
        index = findOnly(items, target_, keys);
        if (index < 0) {
            const bool several = countSame(items, target_, keys) > 1;
            running_ = false;
            errorText_ = several ? "the reservation is listed more than once"
                                 : "the reservation is no longer listed";
            if (!raise(onEndMessage)) return false;
            raise(onTargetMissing, several);
            return false;
        }
    }
    return raise(onPlaced);
}

void RecorderClient::readAllDetails() {
    index = 0;
    startJob(kReadAllDetails.forFamily(isScriptModel()));
}

// --- the engine -------------------------------------------------------------

void RecorderClient::perform() {
    for (;;) {
        const int code = steps.current();
        if (code == StepEnd) {
            running_ = false;
            return;
        }
        if (isRequestStep(code)) {
            request(code);
            return;
        }
        if (!runLocalStep(code)) return;
    }
}

// Does a local step's work and moves on (or loads the next pass); false when the job
// ended or a handler took over.
bool RecorderClient::runLocalStep(int code) {
    const bool script = isScriptModel();
    switch (code) {
        case StepClearList:
            items.clear();
            break;
        case StepEndMessage:
            if (!raise(onEndMessage)) return false;
            break;
        case StepMsgEntry:
            if (!raise(onMessage, J("予約を登録中です"))) return false;
            break;
        case StepMsgDelete:
            if (!raise(onMessage, J("予約を削除しています"))) return false;
            break;
        case StepMsgInfo:
            if (!raise(onMessage, J("情報を取得しています"))) return false;
            break;
        case StepListRead:
            if (!raise(onListRead)) return false;
            break;
        case StepDetailRead:
            if (!raise(onDetailRead)) return false;
            break;
        case StepFinished:
            if (!raise(onFinished)) return false;
            break;
        case StepItemDone:
            if (!raise(onItemDone, index)) return false;
            break;
        case StepLoopDone:
            if (!raise(onLoopDone)) return false;
            break;
        case StepDeleted:
            if (!raise(onDeleted, deleteCount)) return false;
            break;
        case StepAllDeleted:
            if (!raise(onAllDeleted)) return false;
            break;
        case StepPlace:
            if (!place()) return false;
            break;
        case StepLoopDetails:
            ++index;
            steps.setSteps(index >= items.count() ? kLoopDone : kNextDetail.forFamily(script));
            return true;
        case StepLoopEntries:
            ++index;
            queue.remove(0);
            if (queue.count() == 0) {
                steps.setSteps(kLoopDone);
            } else {
                workItem.assign(queue.items(0));
                steps.setSteps(kNextEntry.forFamily(script));
            }
            return true;
        case StepLoopDeleteAll: {
            // Runs on a list just read (or the earlier one, before the first pass). An
            // empty list ends the job: deleting at index 0 would act on the empty slot.
            // A pass after which the list is no shorter deleted nothing (the recorder keeps
            // a reservation it is recording, say): it counts as a failure, or the passes
            // would never end.
            const bool passDone = deletePassCount_ >= 0;
            const bool deletedNothing = passDone && items.count() >= deletePassCount_;
            if (passDone) ++deleteCount;
            deletePassCount_ = items.count();
            index = 0;
            steps.setSteps(items.count() == 0 ? kAllDeleted : kDeletePass.forFamily(script));
            if (deletedNothing) {
                failed("a deletion pass removed nothing", StepLoopDeleteAll);
                return false;
            }
            return true;
        }
        default:
            running_ = false;  // not a step of any job
            return false;
    }
    steps.next();
    return true;
}

// r "&" (Index + 1): the recorder's number of the reservation at Index, "0" for the slot.
SjisString RecorderClient::detailQuery() const {
    const SjisString number = index >= 0 && index < items.count()
                                  ? decimal(items.items(index).recorderNumber)
                                  : SjisString("0");
    return number + "&" + decimal(index + 1);
}

void RecorderClient::request(int code) {
    if (!recorder) {
        failed("no recorder to talk to");
        return;
    }
    if (inFlight_) {
        waiting_ = true;  // goes out when the other job's answer is in
        return;
    }
    const bool script = isScriptModel();
    const SjisString page = decimal(frameNo);
    SjisString path;
    SjisString data;
    bool post = false;
    switch (code) {
        case StepFrameCheck:
            path = script ? "reserve/b_rsv.htm" : "program/b_prgrm.htm";
            break;
        case StepList:
            path = "program/" + page + "/program.htm";
            break;
        case StepDetailOpen:
            if (script) {
                path = "reserve/" + page + "/rsvinfo.htm";
                data = detailQuery();
            } else {
                path = "program/" + page + "/b_proginfo.htm";
                data = decimal(index);
            }
            break;
        case StepEntry:
            path = "program/" + page + "/entry.htm";
            data = joinQuery(script ? scriptEntryForm(workItem, items)
                                    : frameEntryForm(workItem, model, items));
            post = true;
            break;
        case StepDelete:
            path = "program/" + page + "/delete.htm";
            break;
        case StepDetailOpenF:
        case StepDetailF:
            path = "reserve/" + page + "/b_rsvinfo.htm";
            data = detailQuery();
            break;
        default:  // 7, 8, 9: the detail form page of the selection
            path =
                script ? "reserve/" + page + "/rsvinfo.htm" : "program/" + page + "/proginfo.htm";
            break;
    }
    inFlight_ = true;
    inFlightSerial_ = serial_;
    const Recorder& target = *recorder;
    // User and password go with every request, whatever the recorder's enablePassword.
    if (post)
        http_->put(target.port, target.host, data, target.password, target.user, path);
    else
        http_->get(target.port, target.host, data, target.password, target.user, path);
}

// Takes note of an answer; true when it belongs to the current job's step.
bool RecorderClient::answered() {
    if (!inFlight_) return false;
    inFlight_ = false;
    if (inFlightSerial_ == serial_ && running_) return true;
    // An answer for a job that has been replaced or has failed meanwhile: the current
    // job's request may go out now.
    if (waiting_) {
        waiting_ = false;
        if (running_) perform();
    }
    return false;
}

void RecorderClient::received(const SjisString& page) {
    if (!answered()) return;
    const int code = steps.current();
    if (!isRequestStep(code)) return;
    if (!handle(code, page)) return;
    steps.next();
    perform();
}

// Checks and parses the answer of a request step; false when the step failed (the retry
// rule has run) or a handler took over.
bool RecorderClient::handle(int code, std::string_view page) {
    if (answerExamined(code) && page.find("</html>") == std::string_view::npos) {
        failed("the page has no \"</html>\"");
        return false;
    }
    const bool script = isScriptModel();
    switch (code) {
        case StepFrameCheck:
            frameNo = script ? parseScriptFrameNumber(page) : parseFrameNumber(page);
            // A page without the number is not the recorder's frame page (a login or
            // error page): going on would read an empty list as if it were the truth.
            if (frameNo <= 0) {
                failed("the frame page carries no page number");
                return false;
            }
            break;
        case StepList:
            if (script)
                parseScriptList(page, items);
            else
                parseFrameList(page, model, items);
            if (bulkIndexFromList_) {
                // New reservations go behind what the recorder holds now, never over it.
                bulkIndexFromList_ = false;
                index = items.count();
            }
            break;
        case StepEntry:
            return raise(onEntryPosted);
        case StepDetail:
            // No reservation at Index (an empty list, or one that shrank): nothing to fill.
            if (index < 0 || index >= items.count()) break;
            if (script) {
                // The channel is looked up in the option arrays, which the same page
                // carries: read them first, or a first detail finds none.
                parseScriptOptions(page, items);
                parseScriptDetail(page, items, items.items(index));
            } else if (!parseFrameDetail(page, model, items.items(index))) {
                const std::shared_ptr<bool> token = alive_;
                const unsigned serial = serial_;
                messages_.show(MsgKind::Warning, J("チャンネル情報取得エラー"), "Tavimora");
                if (!*token || !alive(token, serial)) return false;
            }
            break;
        case StepBasicInfo:
            mapChannelCaptions(items);
            break;
        case StepListInfo:
            if (script)
                parseScriptOptions(page, items);
            else
                parseFrameOptions(page, model, items);
            break;
        default:  // 4, 6, 10, 11: nothing to read
            break;
    }
    return true;
}

// The retry rule: the current step again, unless this is the job's third failure.
void RecorderClient::failed(std::string why, int code) {
    if (code < 0) code = steps.current();
    errorText_ = "step " + std::to_string(code) + " (" + sjisToUtf8(stepName(code)) + "): " + why;
    if (retries > 1) {
        running_ = false;
        if (!raise(onEndMessage)) return;
        raise(onError);
        return;
    }
    ++retries;
    perform();
}
