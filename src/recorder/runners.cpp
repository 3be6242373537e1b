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

SjisString failureText(std::uint8_t kind) {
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
bool sameListEntry(const TRdSchedulelItem& a, const TRdSchedulelItem& b) {
    const TRdSchedulelDateTime &as = a.dateTimeStart, &bs = b.dateTimeStart;
    return a.title == b.title && a.channelText == b.channelText && a.encodeNo == b.encodeNo &&
           as.mode == bs.mode && as.yer == bs.yer && as.mon == bs.mon && as.day == bs.day &&
           as.hou == bs.hou && as.min == bs.min && a.dateTimeStop.hou == b.dateTimeStop.hou &&
           a.dateTimeStop.min == b.dateTimeStop.min;
}

// Where `wanted` is in `list`: at `hint` when it is still there, else its first
// occurrence; -1 when it is gone.
int relocate(const TRdScheduleItems& list, const TRdSchedulelItem& wanted, int hint) {
    if (hint >= 0 && hint < list.count() && sameListEntry(list.items(hint), wanted)) return hint;
    for (int i = 0; i < list.count(); ++i)
        if (sameListEntry(list.items(i), wanted)) return i;
    return -1;
}

}  // namespace

// A user job admitted while the list read runs.
struct TRdSchedule::Pending {
    std::uint8_t kind = kRdJobIdle;
    int index = 0;
    std::unique_ptr<TRdSchedulelItem> reservation;  // entry and change
    std::unique_ptr<TRdSchedulelItem> target;       // the listed reservation it acts on
};

// --- TRdSchedule ---------------------------------------------------------------

TRdSchedule::TRdSchedule(TRdSchedules& owner, const TDataRdItem& recorder,
                         const TRdDefineItem& model, int index, int firstEncoder)
    : rdIndex(index),
      encoderBase(firstEncoder),
      owner_(owner),
      recorder_(std::make_unique<TDataRdItem>(recorder.models())),
      client_(std::make_unique<TGetRdRec>(owner.dispatcher(), owner.messages())) {
    recorder_->assign(recorder);
    client_->recorder = recorder_.get();
    client_->model.assign(model);

    TGetRdRec& c = *client_;
    c.onError = [this](TGetRdRec&) {
        if (listReadRunning_) {
            readOk = false;
            countdown = kRetryTicks;
            listState = kRdListDue;
            readEnded();
        } else {
            jobFailed();
        }
    };
    c.onFinished = [this](TGetRdRec&) {
        if (listReadRunning_)
            readEnded();
        else
            jobKind = kRdJobIdle;
    };
    c.onListRead = [this](TGetRdRec& client) {
        items.assignFrom(client.items);
        readOk = true;
        listState = kRdListRead;
        owner_.markReservedProgrammes();
        if (onListChanged) onListChanged(*this);
    };
    c.onDetailRead = [this](TGetRdRec& client) {
        items.mergeDetails(client.items);
        const int index = detailIndex_;
        detailIndex_ = -1;
        if (onDetailChanged) onDetailChanged(*this, index);
    };
    c.onMessage = [this](TGetRdRec&, const SjisString& text) { showMessage(text); };
    c.onEndMessage = [this](TGetRdRec&) { endMessage(); };
    c.onRequestLog = [this](TGetRdRec&, const SjisString& step, const SjisString& text) {
        log(step, text, false);
    };
    c.onReceiveLog = [this](TGetRdRec&, const SjisString& step, const SjisString& text) {
        log(step, text, true);
    };
}

TRdSchedule::~TRdSchedule() = default;

bool TRdSchedule::startEntry(const TRdSchedulelItem& reservation) {
    return admit(kRdJobEntry, 0, &reservation);
}

bool TRdSchedule::startChange(int index, const TRdSchedulelItem& reservation) {
    return admit(kRdJobChange, index, &reservation);
}

bool TRdSchedule::startDelete(int index) { return admit(kRdJobDelete, index, nullptr); }

bool TRdSchedule::startReadDetail(int index) { return admit(kRdJobDetail, index, nullptr); }

void TRdSchedule::reset() {
    countdown = 0;
    listState = kRdListDue;
}

void TRdSchedule::tick() {
    if (listState != kRdListDue || jobKind != kRdJobIdle || listReadRunning_) return;
    if (countdown > 0) {
        --countdown;
        return;
    }
    listReadRunning_ = true;
    listState = kRdListReading;
    client_->readList();
}

void TRdSchedule::stop() {
    client_->http().stop();
    pending_.reset();
    hideMessages();
}

bool TRdSchedule::admit(std::uint8_t kind, int index, const TRdSchedulelItem* reservation) {
    if (jobKind != kRdJobIdle) return false;
    jobKind = kind;
    if (!listReadRunning_) {
        startJob(kind, index, reservation);
        return true;
    }
    // Starting now would replace the read's steps and leave a half-read list behind:
    // the job waits for the read instead.
    pending_ = std::make_unique<Pending>();
    pending_->kind = kind;
    pending_->index = index;
    if (reservation) {
        pending_->reservation = std::make_unique<TRdSchedulelItem>();
        pending_->reservation->assign(*reservation);
    }
    // The read may move the reservation the caller picked from the list it saw.
    if (kind != kRdJobEntry && index >= 0 && index < items.count()) {
        pending_->target = std::make_unique<TRdSchedulelItem>();
        pending_->target->assign(items.items(index));
    }
    return true;
}

void TRdSchedule::startPending() {
    std::unique_ptr<Pending> job = std::move(pending_);
    int index = job->index;
    if (job->target) {
        index = relocate(items, *job->target, job->index);
        if (index < 0) {
            // The fresh list no longer holds it: acting on its old position would hit
            // another reservation.
            const SjisString text = failureText(job->kind);
            jobKind = kRdJobIdle;
            owner_.messages().show(MsgKind::Warning, text, "Tavimora");
            return;
        }
    }
    if (job->kind == kRdJobDetail && owner_.detailRdIndex == rdIndex)
        owner_.detailItemIndex = index;
    startJob(job->kind, index, job->reservation.get());
}

void TRdSchedule::startJob(std::uint8_t kind, int index, const TRdSchedulelItem* reservation) {
    switch (kind) {
        case kRdJobEntry:
            client_->enterReservation(items.count(), *reservation);
            break;
        case kRdJobChange:
            client_->enterReservation(index, *reservation);
            break;
        case kRdJobDelete:
            client_->deleteReservation(index);
            break;
        case kRdJobDetail:
            detailIndex_ = index;
            client_->readDetail(index);
            break;
        default:
            break;
    }
}

void TRdSchedule::readEnded() {
    listReadRunning_ = false;
    if (pending_) startPending();
}

void TRdSchedule::jobFailed() {
    readOk = false;
    countdown = kRetryTicks;
    listState = kRdListDue;
    const std::uint8_t kind = jobKind;
    jobKind = kRdJobIdle;
    detailIndex_ = -1;
    const SjisString text = failureText(kind);
    // Last: the box is modal, and nothing of this runner is touched after it.
    if (!text.empty()) owner_.messages().show(MsgKind::Warning, text, "Tavimora");
}

void TRdSchedule::showMessage(const SjisString& text) {
    ++shownMessages_;
    if (IProgressView* view = owner_.progressView()) view->showFor(rdIndex, text);
}

void TRdSchedule::endMessage() {
    // A failed list read ends a message it never showed; that must not take away
    // another job's message or close the window under it.
    if (shownMessages_ == 0) return;
    --shownMessages_;
    if (IProgressView* view = owner_.progressView()) view->hideFor(rdIndex);
}

void TRdSchedule::hideMessages() {
    while (shownMessages_ > 0) endMessage();
}

void TRdSchedule::log(const SjisString& stepName, const SjisString& text, bool received) {
    if (!owner_.config().debugRdHtml || stepName.empty()) return;
    try {
        writeRdDebugLog(rdDebugLogFolder(owner_.folder(), recorder_->name), stepName, text,
                        received);
    } catch (const std::exception&) {
        // Diagnostics only: a log that cannot be written must not break the job.
    }
}

// --- TRdSchedules --------------------------------------------------------------

TRdSchedules::TRdSchedules(const TConfigData& config, const TPlatform& platform)
    : config_(config),
      messages_(platform.messages),
      dispatcher_(platform.dispatcher),
      folder_(platform.folder),
      timer_(platform.timers.createTimer()) {
    timer_->setEnabled(false);
    timer_->setInterval(kTimerIntervalMs);
    timer_->onTimer = [this] { onTimer(); };
}

TRdSchedules::~TRdSchedules() {
    timer_->setEnabled(false);
    connectGuide(nullptr);
    // The progress window may be gone already at shut-down: no HideFor here.
    items_.clear();
}

bool TRdSchedules::rebuild() {
    timerWanted_ = false;
    timer_->setEnabled(false);
    clear();
    const TDataRdItems& recorders = config_.rdItems;
    const TRdDefineItems& models = config_.models();
    int encoderBase = 0;
    for (int i = 0; i < recorders.count(); ++i) {
        const TDataRdItem& recorder = recorders.item(i);
        TRdDefineItem model;
        if (recorder.matineCode >= 0 && recorder.matineCode < models.count())
            model.assign(models.item(recorder.matineCode));
        auto entry = std::make_unique<TRdSchedule>(*this, recorder, model, i, encoderBase);
        encoderBase += model.encoderMax;
        entry->onListChanged = [this](TRdSchedule& sender) {
            if (onListChanged) onListChanged(*this, sender.rdIndex);
        };
        entry->onDetailChanged = [this](TRdSchedule& sender, int index) {
            if (onDetailChanged) onDetailChanged(*this, sender.rdIndex, index);
        };
        items_.push_back(std::move(entry));
        if (onChanged) onChanged(*this);
    }
    // The marks of recorders that are gone go with them.
    markReservedProgrammes();
    return true;
}

void TRdSchedules::refreshAll() {
    for (auto& entry : items_) entry->reset();
    timerWanted_ = true;
    timer_->setEnabled(true);
}

void TRdSchedules::stopAll() {
    for (auto& entry : items_) entry->stop();
    timerWanted_ = false;
    timer_->setEnabled(false);
}

bool TRdSchedules::readDetail(int rdIndex, int itemIndex) {
    if (rdIndex < 0 || rdIndex >= count()) return false;
    // A refused request must not relabel the detail read that is running.
    if (items(rdIndex).jobKind != kRdJobIdle) return false;
    detailRdIndex = rdIndex;
    detailItemIndex = itemIndex;
    return items(rdIndex).startReadDetail(itemIndex);
}

void TRdSchedules::clear() {
    for (auto& entry : items_) entry->stop();
    items_.clear();
}

void TRdSchedules::connectGuide(TDataTvItems* cache) {
    if (guide_) connectReservedMarks(*guide_, config_.channelItems, nullptr);
    guide_ = cache;
    if (!guide_) return;
    connectReservedMarks(*guide_, config_.channelItems, [this] { return reservationLists(); });
    markReservedProgrammes();
}

void TRdSchedules::markReservedProgrammes() {
    if (guide_) ::markReservedProgrammes(*guide_, reservationLists(), config_.channelItems);
}

TReservationLists TRdSchedules::reservationLists() const {
    TReservationLists lists;
    lists.reserve(items_.size());
    for (const auto& entry : items_)
        lists.push_back({entry->rdIndex, &entry->recorder(), &entry->items});
    return lists;
}

void TRdSchedules::onTimer() {
    timer_->setEnabled(false);
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->tick();
    if (timerWanted_) timer_->setEnabled(true);
}
