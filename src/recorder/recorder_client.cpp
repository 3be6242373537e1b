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
    Steps Frame;
    Steps Script;
    const Steps& ForFamily(bool script) const { return script ? Script : Frame; }
};

const FamilySteps kReadList{{1, 2, 3, 4, 9, 16, 18}, {1, 2, 3, 10, 4, 11, 7, 9, 16, 18}};
const FamilySteps kEnterReservation{{13, 1, 3, 4, 9, 5, 1, 2, 3, 4, 9, 12, 16, 18},
                                 {13, 1, 3, 10, 4, 11, 9, 5, 1, 2, 3, 10, 4, 11, 9, 12, 16, 18}};
const FamilySteps kEnterReservations{{13, 1, 3, 4, 9, 5, 19, 24}, {13, 1, 3, 10, 4, 11, 9, 5, 19, 24}};
const FamilySteps kDeleteReservation{{14, 4, 6, 1, 2, 3, 4, 8, 9, 12, 16, 18},
                                  {14, 10, 4, 6, 1, 2, 3, 10, 4, 11, 7, 9, 12, 16, 18}};
const FamilySteps kDeleteAll{{14, 4, 6, 21, 25}, {14, 10, 4, 6, 21, 25}};
const FamilySteps kReadDetail{{15, 1, 2, 3, 4, 7, 9, 12, 18, 17},
                           {15, 1, 2, 3, 10, 4, 11, 7, 9, 12, 18, 17}};
const FamilySteps kReadAllDetails{{15, 1, 2, 3, 4, 7, 9, 23}, {15, 1, 2, 3, 10, 4, 7, 11, 9, 23}};
const FamilySteps kNextDetail{{4, 7, 9, 19, 23}, {10, 4, 11, 7, 9, 19, 23}};
const FamilySteps kNextEntry{{1, 4, 9, 5, 19, 24}, {1, 10, 4, 9, 5, 19, 24}};
const FamilySteps kNextDelete{{1, 3, 4, 6, 21, 25}, {1, 3, 10, 4, 6, 21, 25}};
const Steps kLoopDone{12, 18, 20};
const Steps kAllDeleted{12, 18, 22};

SjisString Decimal(int value) { return std::to_string(value); }

// Steps whose answer is not examined.
bool AnswerExamined(int code) { return code != RdStepEntry && code != RdStepDelete; }

}  // namespace

const SjisString& RdStepName(int code) {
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

bool IsRdRequestStep(int code) {
    return code >= RdStepFrameCheck && code <= RdStepDetailF && code != RdStepClearList;
}

void TGetRdRecProcItems::SetSteps(std::vector<int> codes) {
    Codes = std::move(codes);
    Position = 0;
}

int TGetRdRecProcItems::Current() const {
    return Position >= 0 && Position < Count() ? Codes[static_cast<size_t>(Position)] : RdStepEnd;
}

TGetRdRec::TGetRdRec(IDispatcher& dispatcher, IMessageBox& messages)
    : messages_(messages),
      http_(std::make_unique<THttpGetPutV>(dispatcher)),
      alive_(std::make_shared<bool>(true)) {
    http_->OnRequestLog = [this](THttpGetPutV&, const SjisString& text) {
        Raise(OnRequestLog, RdStepName(Steps.Current()), text);
    };
    http_->OnReceiveLog = [this](THttpGetPutV&, const SjisString& text) {
        if (running_ && inFlight_ && inFlightSerial_ == serial_)
            Raise(OnReceiveLog, RdStepName(Steps.Current()), text);
    };
    http_->OnReceive = [this](THttpGetPutV&, const SjisString& text) { Received(text); };
    http_->OnError = [this](THttpGetPutV& sender) {
        if (Answered()) Failed(sender.ErrorText());
    };
}

TGetRdRec::~TGetRdRec() { *alive_ = false; }

template <class Event, class... Args>
bool TGetRdRec::Raise(const Event& event, Args&&... args) {
    if (!event) return true;
    const std::shared_ptr<bool> token = alive_;
    const unsigned serial = serial_;
    const Event handler = event;  // the handler may replace the event while it runs
    handler(*this, std::forward<Args>(args)...);
    if (!*token) return false;  // the handler destroyed this client: touch nothing of it
    return Alive(token, serial);
}

// --- jobs -------------------------------------------------------------------

void TGetRdRec::StartJob(std::vector<int> steps, bool indexFromList) {
    ++serial_;
    Retries = 0;
    running_ = true;
    bulkIndexFromList_ = indexFromList;
    errorText_.clear();
    Steps.SetSteps(std::move(steps));
    Perform();
}

void TGetRdRec::ReadList() {
    Index = 0;
    StartJob(kReadList.ForFamily(IsScriptModel()));
}

void TGetRdRec::EnterReservation(int index, const TRdSchedulelItem& reservation) {
    if (&reservation != &WorkItem) WorkItem.Assign(reservation);
    Index = index;
    StartJob(kEnterReservation.ForFamily(IsScriptModel()));
}

void TGetRdRec::EnterReservations(const TRdScheduleItems& list) {
    Queue.AssignFrom(list);
    if (Queue.Count() == 0) {
        // Nothing to enter: finish at once rather than leave the caller waiting.
        StartJob(kLoopDone);
        return;
    }
    Index = Items.Count();
    WorkItem.Assign(Queue.Items(0));
    StartJob(kEnterReservations.ForFamily(IsScriptModel()), true);
}

void TGetRdRec::DeleteReservation(int index) {
    Index = index;
    StartJob(kDeleteReservation.ForFamily(IsScriptModel()));
}

void TGetRdRec::DeleteAllReservations() {
    Index = 0;
    DeleteCount = 0;
    deletePassCount_ = 0;
    StartJob(kDeleteAll.ForFamily(IsScriptModel()));
}

void TGetRdRec::ReadDetail(int index) {
    Index = index;
    StartJob(kReadDetail.ForFamily(IsScriptModel()));
}

void TGetRdRec::ReadAllDetails() {
    Index = 0;
    StartJob(kReadAllDetails.ForFamily(IsScriptModel()));
}

// --- the engine -------------------------------------------------------------

void TGetRdRec::Perform() {
    for (;;) {
        const int code = Steps.Current();
        if (code == RdStepEnd) {
            running_ = false;
            return;
        }
        if (IsRdRequestStep(code)) {
            Request(code);
            return;
        }
        if (!RunLocalStep(code)) return;
    }
}

// Does a local step's work and moves on (or loads the next pass); false when the job
// ended or a handler took over.
bool TGetRdRec::RunLocalStep(int code) {
    const bool script = IsScriptModel();
    switch (code) {
        case RdStepClearList:
            Items.Clear();
            break;
        case RdStepEndMessage:
            if (!Raise(OnEndMessage)) return false;
            break;
        case RdStepMsgEntry:
            if (!Raise(OnMessage, J("予約を登録中です"))) return false;
            break;
        case RdStepMsgDelete:
            if (!Raise(OnMessage, J("予約を削除しています"))) return false;
            break;
        case RdStepMsgInfo:
            if (!Raise(OnMessage, J("情報を取得しています"))) return false;
            break;
        case RdStepListRead:
            if (!Raise(OnListRead)) return false;
            break;
        case RdStepDetailRead:
            if (!Raise(OnDetailRead)) return false;
            break;
        case RdStepFinished:
            if (!Raise(OnFinished)) return false;
            break;
        case RdStepItemDone:
            if (!Raise(OnItemDone, Index)) return false;
            break;
        case RdStepLoopDone:
            if (!Raise(OnLoopDone)) return false;
            break;
        case RdStepDeleted:
            if (!Raise(OnDeleted, DeleteCount)) return false;
            break;
        case RdStepAllDeleted:
            if (!Raise(OnAllDeleted)) return false;
            break;
        case RdStepLoopDetails:
            ++Index;
            Steps.SetSteps(Index >= Items.Count() ? kLoopDone : kNextDetail.ForFamily(script));
            return true;
        case RdStepLoopEntries:
            ++Index;
            Queue.Remove(0);
            if (Queue.Count() == 0) {
                Steps.SetSteps(kLoopDone);
            } else {
                WorkItem.Assign(Queue.Items(0));
                Steps.SetSteps(kNextEntry.ForFamily(script));
            }
            return true;
        case RdStepLoopDeleteAll: {
            // A pass after which the list is no shorter deleted nothing (the recorder keeps
            // a reservation it is recording, say): it counts as a failure, or the passes
            // would never end.
            const bool deletedNothing = DeleteCount > 0 && Items.Count() >= deletePassCount_;
            deletePassCount_ = Items.Count();
            Index = 0;
            ++DeleteCount;
            Steps.SetSteps(Items.Count() == 0 ? kAllDeleted : kNextDelete.ForFamily(script));
            if (deletedNothing) {
                Failed("a deletion pass removed nothing", RdStepLoopDeleteAll);
                return false;
            }
            return true;
        }
        default:
            running_ = false;  // not a step of any job
            return false;
    }
    Steps.Next();
    return true;
}

// r "&" (Index + 1): the recorder's number of the reservation at Index, "0" for the slot.
SjisString TGetRdRec::DetailQuery() const {
    const SjisString number =
        Index >= 0 && Index < Items.Count() ? Decimal(Items.Items(Index).RdNo) : SjisString("0");
    return number + "&" + Decimal(Index + 1);
}

void TGetRdRec::Request(int code) {
    if (!Recorder) {
        Failed("no recorder to talk to");
        return;
    }
    if (inFlight_) {
        waiting_ = true;  // goes out when the other job's answer is in
        return;
    }
    const bool script = IsScriptModel();
    const SjisString page = Decimal(FrameNo);
    SjisString path;
    SjisString data;
    bool post = false;
    switch (code) {
        case RdStepFrameCheck:
            path = script ? "reserve/b_rsv.htm" : "program/b_prgrm.htm";
            break;
        case RdStepList:
            path = "program/" + page + "/program.htm";
            break;
        case RdStepDetailOpen:
            if (script) {
                path = "reserve/" + page + "/rsvinfo.htm";
                data = DetailQuery();
            } else {
                path = "program/" + page + "/b_proginfo.htm";
                data = Decimal(Index);
            }
            break;
        case RdStepEntry:
            path = "program/" + page + "/entry.htm";
            data = JoinQuery(script ? RdScriptEntryForm(WorkItem, Items)
                                    : RdEntryForm(WorkItem, Model, Items));
            post = true;
            break;
        case RdStepDelete:
            path = "program/" + page + "/delete.htm";
            break;
        case RdStepDetailOpenF:
        case RdStepDetailF:
            path = "reserve/" + page + "/b_rsvinfo.htm";
            data = DetailQuery();
            break;
        default:  // 7, 8, 9: the detail form page of the selection
            path =
                script ? "reserve/" + page + "/rsvinfo.htm" : "program/" + page + "/proginfo.htm";
            break;
    }
    inFlight_ = true;
    inFlightSerial_ = serial_;
    const TDataRdItem& recorder = *Recorder;
    // User and password go with every request, whatever the recorder's EnablePassword.
    if (post)
        http_->Put(recorder.Port, recorder.Host, data, recorder.Password, recorder.User, path);
    else
        http_->Get(recorder.Port, recorder.Host, data, recorder.Password, recorder.User, path);
}

// Takes note of an answer; true when it belongs to the current job's step.
bool TGetRdRec::Answered() {
    if (!inFlight_) return false;
    inFlight_ = false;
    if (inFlightSerial_ == serial_ && running_) return true;
    // An answer for a job that has been replaced or has failed meanwhile: the current
    // job's request may go out now.
    if (waiting_) {
        waiting_ = false;
        if (running_) Perform();
    }
    return false;
}

void TGetRdRec::Received(const SjisString& page) {
    if (!Answered()) return;
    const int code = Steps.Current();
    if (!IsRdRequestStep(code)) return;
    if (!Handle(code, page)) return;
    Steps.Next();
    Perform();
}

// Checks and parses the answer of a request step; false when the step failed (the retry
// rule has run) or a handler took over.
bool TGetRdRec::Handle(int code, std::string_view page) {
    if (AnswerExamined(code) && page.find("</html>") == std::string_view::npos) {
        Failed("the page has no \"</html>\"");
        return false;
    }
    const bool script = IsScriptModel();
    switch (code) {
        case RdStepFrameCheck:
            FrameNo = script ? ParseRdScriptFrameNo(page) : ParseRdFrameNo(page);
            // A page without the number is not the recorder's frame page (a login or
            // error page): going on would read an empty list as if it were the truth.
            if (FrameNo <= 0) {
                Failed("the frame page carries no page number");
                return false;
            }
            break;
        case RdStepList:
            if (script)
                ParseRdScriptList(page, Items);
            else
                ParseRdList(page, Model, Items);
            if (bulkIndexFromList_) {
                // New reservations go behind what the recorder holds now, never over it.
                bulkIndexFromList_ = false;
                Index = Items.Count();
            }
            break;
        case RdStepEntry:
            return Raise(OnEntryPosted);
        case RdStepDetail:
            // No reservation at Index (an empty list, or one that shrank): nothing to fill.
            if (Index < 0 || Index >= Items.Count()) break;
            if (script) {
                ParseRdScriptDetail(page, Items, Items.Items(Index));
            } else if (!ParseRdDetail(page, Model, Items.Items(Index))) {
                const std::shared_ptr<bool> token = alive_;
                const unsigned serial = serial_;
                messages_.Show(MsgKind::Warning, J("チャンネル情報取得エラー"), "Tavimora");
                if (!*token || !Alive(token, serial)) return false;
            }
            break;
        case RdStepBasicInfo:
            MapChannelCaptions(Items);
            break;
        case RdStepListInfo:
            if (script)
                ParseRdScriptOptions(page, Items);
            else
                ParseRdOptions(page, Model, Items);
            break;
        default:  // 4, 6, 10, 11: nothing to read
            break;
    }
    return true;
}

// The retry rule: the current step again, unless this is the job's third failure.
void TGetRdRec::Failed(std::string why, int code) {
    if (code < 0) code = Steps.Current();
    errorText_ = "step " + std::to_string(code) + " (" + SjisToUtf8(RdStepName(code)) + "): " + why;
    if (Retries > 1) {
        running_ = false;
        if (!Raise(OnEndMessage)) return;
        Raise(OnError);
        return;
    }
    ++Retries;
    Perform();
}
