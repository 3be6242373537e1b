#include "recorder/runners.h"

#include <exception>
#include <utility>

#include "records/programme.h"
#include "recorder/debug_log.h"
#include "records/configuration.h"
#include "records/recorder_models.h"

namespace {

constexpr int kTimerIntervalMs = 1000;
// Ticks before a failed job's recorder is read again.
constexpr int kRetryTicks = 5;

SjisString FailureText(std::uint8_t kind) {
    switch (kind) {
        case kRdJobDetail:
            return J("予約データの詳細取得に失敗しました。");
        case kRdJobEntry:
            return J("予約の登録に失敗しました。");
        case kRdJobDelete:
            return J("予約の削除に失敗しました。");
        case kRdJobChange:
            return J("予約の変更に失敗しました。");
        default:
            return {};
    }
}

// The same reservation as far as the recorder's list page tells.
bool SameListEntry(const TRdSchedulelItem& a, const TRdSchedulelItem& b) {
    const TRdSchedulelDateTime &as = a.DateTimeStart, &bs = b.DateTimeStart;
    return a.Title == b.Title && a.ChannelText == b.ChannelText && a.EncodeNo == b.EncodeNo &&
           as.Mode == bs.Mode && as.Yer == bs.Yer && as.Mon == bs.Mon && as.Day == bs.Day &&
           as.Hou == bs.Hou && as.Min == bs.Min && a.DateTimeStop.Hou == b.DateTimeStop.Hou &&
           a.DateTimeStop.Min == b.DateTimeStop.Min;
}

// Where `wanted` is in `list`: at `hint` when it is still there, else its first
// occurrence; -1 when it is gone.
int Relocate(const TRdScheduleItems& list, const TRdSchedulelItem& wanted, int hint) {
    if (hint >= 0 && hint < list.Count() && SameListEntry(list.Items(hint), wanted)) return hint;
    for (int i = 0; i < list.Count(); ++i)
        if (SameListEntry(list.Items(i), wanted)) return i;
    return -1;
}

}  // namespace

// A user job admitted while the list read runs.
struct TRdSchedule::Pending {
    std::uint8_t Kind = kRdJobIdle;
    int Index = 0;
    std::unique_ptr<TRdSchedulelItem> Reservation;  // entry and change
    std::unique_ptr<TRdSchedulelItem> Target;       // the listed reservation it acts on
};

// --- TRdSchedule ---------------------------------------------------------------

TRdSchedule::TRdSchedule(TRdSchedules& owner, const TDataRdItem& recorder,
                         const TRdDefineItem& model, int rdIndex, int encoderBase)
    : RdIndex(rdIndex),
      EncoderBase(encoderBase),
      owner_(owner),
      recorder_(std::make_unique<TDataRdItem>(recorder.Models())),
      client_(std::make_unique<TGetRdRec>(owner.Dispatcher(), owner.Messages())) {
    recorder_->Assign(recorder);
    client_->Recorder = recorder_.get();
    client_->Model.Assign(model);

    TGetRdRec& c = *client_;
    c.OnError = [this](TGetRdRec&) {
        if (listReadRunning_) {
            ReadOk = false;
            Countdown = kRetryTicks;
            ListState = kRdListDue;
            ReadEnded();
        } else {
            JobFailed();
        }
    };
    c.OnFinished = [this](TGetRdRec&) {
        if (listReadRunning_)
            ReadEnded();
        else
            JobKind = kRdJobIdle;
    };
    c.OnListRead = [this](TGetRdRec& client) {
        Items.AssignFrom(client.Items);
        ReadOk = true;
        ListState = kRdListRead;
        owner_.MarkReservedProgrammes();
        if (OnListChanged) OnListChanged(*this);
    };
    c.OnDetailRead = [this](TGetRdRec& client) {
        Items.MergeDetails(client.Items);
        const int index = detailIndex_;
        detailIndex_ = -1;
        if (OnDetailChanged) OnDetailChanged(*this, index);
    };
    c.OnMessage = [this](TGetRdRec&, const SjisString& text) { ShowMessage(text); };
    c.OnEndMessage = [this](TGetRdRec&) { EndMessage(); };
    c.OnRequestLog = [this](TGetRdRec&, const SjisString& step, const SjisString& text) {
        Log(step, text, false);
    };
    c.OnReceiveLog = [this](TGetRdRec&, const SjisString& step, const SjisString& text) {
        Log(step, text, true);
    };
}

TRdSchedule::~TRdSchedule() = default;

bool TRdSchedule::StartEntry(const TRdSchedulelItem& reservation) {
    return Admit(kRdJobEntry, 0, &reservation);
}

bool TRdSchedule::StartChange(int index, const TRdSchedulelItem& reservation) {
    return Admit(kRdJobChange, index, &reservation);
}

bool TRdSchedule::StartDelete(int index) { return Admit(kRdJobDelete, index, nullptr); }

bool TRdSchedule::StartReadDetail(int index) { return Admit(kRdJobDetail, index, nullptr); }

void TRdSchedule::Reset() {
    Countdown = 0;
    ListState = kRdListDue;
}

void TRdSchedule::Tick() {
    if (ListState != kRdListDue || JobKind != kRdJobIdle || listReadRunning_) return;
    if (Countdown > 0) {
        --Countdown;
        return;
    }
    listReadRunning_ = true;
    ListState = kRdListReading;
    client_->ReadList();
}

void TRdSchedule::Stop() {
    client_->Http().Stop();
    pending_.reset();
    HideMessages();
}

bool TRdSchedule::Admit(std::uint8_t kind, int index, const TRdSchedulelItem* reservation) {
    if (JobKind != kRdJobIdle) return false;
    JobKind = kind;
    if (!listReadRunning_) {
        StartJob(kind, index, reservation);
        return true;
    }
    // Starting now would replace the read's steps and leave a half-read list behind:
    // the job waits for the read instead.
    pending_ = std::make_unique<Pending>();
    pending_->Kind = kind;
    pending_->Index = index;
    if (reservation) {
        pending_->Reservation = std::make_unique<TRdSchedulelItem>();
        pending_->Reservation->Assign(*reservation);
    }
    // The read may move the reservation the caller picked from the list it saw.
    if (kind != kRdJobEntry && index >= 0 && index < Items.Count()) {
        pending_->Target = std::make_unique<TRdSchedulelItem>();
        pending_->Target->Assign(Items.Items(index));
    }
    return true;
}

void TRdSchedule::StartPending() {
    std::unique_ptr<Pending> job = std::move(pending_);
    int index = job->Index;
    if (job->Target) {
        index = Relocate(Items, *job->Target, job->Index);
        if (index < 0) {
            // The fresh list no longer holds it: acting on its old position would hit
            // another reservation.
            const SjisString text = FailureText(job->Kind);
            JobKind = kRdJobIdle;
            owner_.Messages().Show(MsgKind::Warning, text, "Tavimora");
            return;
        }
    }
    if (job->Kind == kRdJobDetail && owner_.DetailRdIndex == RdIndex)
        owner_.DetailItemIndex = index;
    StartJob(job->Kind, index, job->Reservation.get());
}

void TRdSchedule::StartJob(std::uint8_t kind, int index, const TRdSchedulelItem* reservation) {
    switch (kind) {
        case kRdJobEntry:
            client_->EnterReservation(Items.Count(), *reservation);
            break;
        case kRdJobChange:
            client_->EnterReservation(index, *reservation);
            break;
        case kRdJobDelete:
            client_->DeleteReservation(index);
            break;
        case kRdJobDetail:
            detailIndex_ = index;
            client_->ReadDetail(index);
            break;
        default:
            break;
    }
}

void TRdSchedule::ReadEnded() {
    listReadRunning_ = false;
    if (pending_) StartPending();
}

void TRdSchedule::JobFailed() {
    ReadOk = false;
    Countdown = kRetryTicks;
    ListState = kRdListDue;
    const std::uint8_t kind = JobKind;
    JobKind = kRdJobIdle;
    detailIndex_ = -1;
    const SjisString text = FailureText(kind);
    // Last: the box is modal, and nothing of this runner is touched after it.
    if (!text.empty()) owner_.Messages().Show(MsgKind::Warning, text, "Tavimora");
}

void TRdSchedule::ShowMessage(const SjisString& text) {
    ++shownMessages_;
    if (IProgressView* view = owner_.ProgressView()) view->ShowFor(RdIndex, text);
}

void TRdSchedule::EndMessage() {
    // A failed list read ends a message it never showed; that must not take away
    // another job's message or close the window under it.
    if (shownMessages_ == 0) return;
    --shownMessages_;
    if (IProgressView* view = owner_.ProgressView()) view->HideFor(RdIndex);
}

void TRdSchedule::HideMessages() {
    while (shownMessages_ > 0) EndMessage();
}

void TRdSchedule::Log(const SjisString& stepName, const SjisString& text, bool received) {
    if (!owner_.Config().DebugRdHtml || stepName.empty()) return;
    try {
        WriteRdDebugLog(RdDebugLogFolder(owner_.Folder(), recorder_->Name), stepName, text,
                        received);
    } catch (const std::exception&) {
        // Diagnostics only: a log that cannot be written must not break the job.
    }
}

// --- TRdSchedules --------------------------------------------------------------

TRdSchedules::TRdSchedules(const TConfigData& config, const TPlatform& platform)
    : config_(config),
      messages_(platform.Messages),
      dispatcher_(platform.Dispatcher),
      folder_(platform.Folder),
      timer_(platform.Timers.CreateTimer()) {
    timer_->SetEnabled(false);
    timer_->SetInterval(kTimerIntervalMs);
    timer_->OnTimer = [this] { OnTimer(); };
}

TRdSchedules::~TRdSchedules() {
    timer_->SetEnabled(false);
    ConnectGuide(nullptr);
    // The progress window may be gone already at shut-down: no HideFor here.
    items_.clear();
}

bool TRdSchedules::Rebuild() {
    timerWanted_ = false;
    timer_->SetEnabled(false);
    Clear();
    const TDataRdItems& recorders = config_.RdItems;
    const TRdDefineItems& models = config_.Models();
    int encoderBase = 0;
    for (int i = 0; i < recorders.Count(); ++i) {
        const TDataRdItem& recorder = recorders.Item(i);
        TRdDefineItem model;
        if (recorder.MatineCode >= 0 && recorder.MatineCode < models.Count())
            model.Assign(models.Item(recorder.MatineCode));
        auto entry = std::make_unique<TRdSchedule>(*this, recorder, model, i, encoderBase);
        encoderBase += model.EncoderMax;
        entry->OnListChanged = [this](TRdSchedule& sender) {
            if (OnListChanged) OnListChanged(*this, sender.RdIndex);
        };
        entry->OnDetailChanged = [this](TRdSchedule& sender, int index) {
            if (OnDetailChanged) OnDetailChanged(*this, sender.RdIndex, index);
        };
        items_.push_back(std::move(entry));
        if (OnChanged) OnChanged(*this);
    }
    // The marks of recorders that are gone go with them.
    MarkReservedProgrammes();
    return true;
}

void TRdSchedules::RefreshAll() {
    for (auto& entry : items_) entry->Reset();
    timerWanted_ = true;
    timer_->SetEnabled(true);
}

void TRdSchedules::StopAll() {
    for (auto& entry : items_) entry->Stop();
    timerWanted_ = false;
    timer_->SetEnabled(false);
}

bool TRdSchedules::ReadDetail(int rdIndex, int itemIndex) {
    if (rdIndex < 0 || rdIndex >= Count()) return false;
    // A refused request must not relabel the detail read that is running.
    if (Items(rdIndex).JobKind != kRdJobIdle) return false;
    DetailRdIndex = rdIndex;
    DetailItemIndex = itemIndex;
    return Items(rdIndex).StartReadDetail(itemIndex);
}

void TRdSchedules::Clear() {
    for (auto& entry : items_) entry->Stop();
    items_.clear();
}

void TRdSchedules::ConnectGuide(TDataTvItems* cache) {
    if (guide_) ConnectReservedMarks(*guide_, config_.ChannelItems, nullptr);
    guide_ = cache;
    if (!guide_) return;
    ConnectReservedMarks(*guide_, config_.ChannelItems, [this] { return ReservationLists(); });
    MarkReservedProgrammes();
}

void TRdSchedules::MarkReservedProgrammes() {
    if (guide_) ::MarkReservedProgrammes(*guide_, ReservationLists(), config_.ChannelItems);
}

TReservationLists TRdSchedules::ReservationLists() const {
    TReservationLists lists;
    lists.reserve(items_.size());
    for (const auto& entry : items_)
        lists.push_back({entry->RdIndex, &entry->Recorder(), &entry->Items});
    return lists;
}

void TRdSchedules::OnTimer() {
    timer_->SetEnabled(false);
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->Tick();
    if (timerWanted_) timer_->SetEnabled(true);
}
