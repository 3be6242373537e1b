#include "recorder/runners.h"

#include <exception>
#include <utility>

#include "recorder/debug_log.h"
#include "records/configuration.h"
#include "records/programme.h"
#include "records/recorder_models.h"

namespace {

constexpr int kTimerIntervalMs = 1000;
// Ticks before a failed job's recorder is read again.
constexpr int kRetryTicks = 5;

SjisString failureText(std::uint8_t kind) {
    switch (kind) {
        case kJobDetail:
            return J("予約データの詳細取得に失敗しました。");
        case kJobEntry:
            return J("予約の登録に失敗しました。");
        case kJobDelete:
            return J("予約の削除に失敗しました。");
        case kJobChange:
            return J("予約の変更に失敗しました。");
        default:
            return {};
    }
}

// The same reservation as far as the recorder's list page tells.
bool sameListEntry(const Reservation& a, const Reservation& b) {
    const ReservationTime &as = a.dateTimeStart, &bs = b.dateTimeStart;
    return a.title == b.title && a.channelText == b.channelText && a.encoder == b.encoder &&
           as.mode == bs.mode && as.year == bs.year && as.month == bs.month && as.day == bs.day &&
           as.hour == bs.hour && as.minute == bs.minute &&
           a.dateTimeStop.hour == b.dateTimeStop.hour &&
           a.dateTimeStop.minute == b.dateTimeStop.minute;
}

// Where `wanted` is in `list`: at `hint` when it is still there, else its first
// occurrence; -1 when it is gone.
int relocate(const ReservationList& list, const Reservation& wanted, int hint) {
    if (hint >= 0 && hint < list.count() && sameListEntry(list.items(hint), wanted)) return hint;
    for (int i = 0; i < list.count(); ++i)
        if (sameListEntry(list.items(i), wanted)) return i;
    return -1;
}

// How many reservations of `list` look like `wanted` by title, start and stop time: what
// an entry or delete must have changed in the list read back.
int countLike(const ReservationList& list, const Reservation& wanted) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i) {
        const Reservation& r = list.items(i);
        n += r.title == wanted.title && r.dateTimeStart.hour == wanted.dateTimeStart.hour &&
             r.dateTimeStart.minute == wanted.dateTimeStart.minute &&
             r.dateTimeStop.hour == wanted.dateTimeStop.hour &&
             r.dateTimeStop.minute == wanted.dateTimeStop.minute;
    }
    return n;
}

}  // namespace

// A user job admitted while the list read runs.
struct RecorderRunner::Pending {
    std::uint8_t kind = kJobIdle;
    int index = 0;
    std::unique_ptr<Reservation> reservation;  // entry and change
    std::unique_ptr<Reservation> target;       // the listed reservation it acts on
};

// --- RecorderRunner ---------------------------------------------------------------

RecorderRunner::RecorderRunner(RecorderRunners& owner, const Recorder& recorder,
                               const RecorderModel& model, int position, int firstEncoder)
    : recorderIndex(position),
      encoderBase(firstEncoder),
      owner_(owner),
      recorder_(std::make_unique<Recorder>(recorder.models())),
      client_(std::make_unique<RecorderClient>(owner.dispatcher(), owner.messages())) {
    recorder_->assign(recorder);
    client_->recorder = recorder_.get();
    client_->model.assign(model);

    RecorderClient& c = *client_;
    c.onError = [this](RecorderClient&) {
        if (listReadRunning_) {
            readOk = false;
            countdown = kRetryTicks;
            listState = kListDue;
            readEnded();
        } else {
            jobFailed();
        }
    };
    c.onFinished = [this](RecorderClient&) {
        if (listReadRunning_)
            readEnded();
        else
            jobEnded();
    };
    c.onListRead = [this](RecorderClient& client) {
        items.assignFrom(client.items);
        readOk = true;
        listState = kListRead;
        owner_.markReservedProgrammes();
        if (onListChanged) onListChanged(*this);
    };
    c.onDetailRead = [this](RecorderClient& client) {
        items.mergeDetails(client.items);
        const int index = detailIndex_;
        detailIndex_ = -1;
        if (onDetailChanged) onDetailChanged(*this, index);
    };
    c.onMessage = [this](RecorderClient&, const SjisString& text) { showMessage(text); };
    c.onEndMessage = [this](RecorderClient&) { endMessage(); };
    c.onRequestLog = [this](RecorderClient&, const SjisString& step, const SjisString& text) {
        log(step, text, false);
    };
    c.onReceiveLog = [this](RecorderClient&, const SjisString& step, const SjisString& text) {
        log(step, text, true);
    };
}

RecorderRunner::~RecorderRunner() = default;

bool RecorderRunner::startEntry(const Reservation& reservation) {
    return admit(kJobEntry, 0, &reservation);
}

bool RecorderRunner::startChange(int index, const Reservation& reservation) {
    return admit(kJobChange, index, &reservation);
}

bool RecorderRunner::startDelete(int index) { return admit(kJobDelete, index, nullptr); }

bool RecorderRunner::startReadDetail(int index) { return admit(kJobDetail, index, nullptr); }

void RecorderRunner::reset() {
    countdown = 0;
    listState = kListDue;
}

void RecorderRunner::tick() {
    if (listState != kListDue || jobKind != kJobIdle || listReadRunning_) return;
    if (countdown > 0) {
        --countdown;
        return;
    }
    listReadRunning_ = true;
    listState = kListReading;
    client_->readList();
}

void RecorderRunner::stop() {
    client_->http().stop();
    pending_.reset();
    hideMessages();
}

bool RecorderRunner::admit(std::uint8_t kind, int index, const Reservation* reservation) {
    if (jobKind != kJobIdle) return false;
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
        pending_->reservation = std::make_unique<Reservation>();
        pending_->reservation->assign(*reservation);
    }
    // The read may move the reservation the caller picked from the list it saw.
    if (kind != kJobEntry && index >= 0 && index < items.count()) {
        pending_->target = std::make_unique<Reservation>();
        pending_->target->assign(items.items(index));
    }
    return true;
}

void RecorderRunner::startPending() {
    std::unique_ptr<Pending> job = std::move(pending_);
    int index = job->index;
    if (job->target) {
        index = relocate(items, *job->target, job->index);
        if (index < 0) {
            // The fresh list no longer holds it: acting on its old position would hit
            // another reservation.
            const SjisString text = failureText(job->kind);
            jobKind = kJobIdle;
            owner_.warn(recorderIndex, text);
            return;
        }
    }
    if (job->kind == kJobDetail && owner_.detailRecorderIndex == recorderIndex)
        owner_.detailItemIndex = index;
    startJob(job->kind, index, job->reservation.get());
}

void RecorderRunner::startJob(std::uint8_t kind, int index, const Reservation* reservation) {
    asked_.reset();
    switch (kind) {
        case kJobEntry:
            remember(*reservation);
            client_->enterReservation(items.count(), *reservation);
            break;
        case kJobChange:
            client_->enterReservation(index, *reservation);
            break;
        case kJobDelete:
            if (index >= 0 && index < items.count()) remember(items.items(index));
            client_->deleteReservation(index);
            break;
        case kJobDetail:
            detailIndex_ = index;
            client_->readDetail(index);
            break;
        default:
            break;
    }
}

void RecorderRunner::remember(const Reservation& reservation) {
    asked_ = std::make_unique<Reservation>();
    asked_->assign(reservation);
    askedBefore_ = countLike(items, reservation);
}

void RecorderRunner::jobEnded() {
    const std::uint8_t kind = jobKind;
    jobKind = kJobIdle;
    if (!asked_) return;
    const std::unique_ptr<Reservation> asked = std::move(asked_);
    // The recorder answers a refused entry (a full recorder) like a kept one: only the
    // list read back tells.
    const int after = countLike(items, *asked);
    const bool tookEffect = kind == kJobEntry ? after > askedBefore_ : after < askedBefore_;
    if (tookEffect) return;
    const SjisString text = failureText(kind) + "\n" + asked->title;
    owner_.warn(recorderIndex, text);
}

void RecorderRunner::readEnded() {
    listReadRunning_ = false;
    if (pending_) startPending();
}

void RecorderRunner::jobFailed() {
    readOk = false;
    countdown = kRetryTicks;
    listState = kListDue;
    const std::uint8_t kind = jobKind;
    jobKind = kJobIdle;
    detailIndex_ = -1;
    SjisString text = failureText(kind);
    if (asked_) text += "\n" + asked_->title;
    asked_.reset();
    // Last: the box is modal, and nothing of this runner is touched after it.
    if (!text.empty()) owner_.warn(recorderIndex, text);
}

void RecorderRunner::showMessage(const SjisString& text) {
    ++shownMessages_;
    if (IProgressView* view = owner_.progressView()) view->showFor(recorderIndex, text);
}

void RecorderRunner::endMessage() {
    // A failed list read ends a message it never showed; that must not take away
    // another job's message or close the window under it.
    if (shownMessages_ == 0) return;
    --shownMessages_;
    if (IProgressView* view = owner_.progressView()) view->hideFor(recorderIndex);
}

void RecorderRunner::hideMessages() {
    while (shownMessages_ > 0) endMessage();
}

void RecorderRunner::log(const SjisString& stepName, const SjisString& text, bool received) {
    if (!owner_.config().debugRecorderPages || stepName.empty()) return;
    try {
        writeDebugLog(debugLogFolder(owner_.folder(), recorder_->name), stepName, text, received);
    } catch (const std::exception&) {
        // Diagnostics only: a log that cannot be written must not break the job.
    }
}

// --- RecorderRunners --------------------------------------------------------------

RecorderRunners::RecorderRunners(const Configuration& config, const Platform& platform)
    : config_(config),
      messages_(platform.messages),
      dispatcher_(platform.dispatcher),
      folder_(platform.folder),
      timer_(platform.timers.createTimer()) {
    timer_->setEnabled(false);
    timer_->setInterval(kTimerIntervalMs);
    timer_->onTimer = [this] { onTimer(); };
}

RecorderRunners::~RecorderRunners() {
    timer_->setEnabled(false);
    connectGuide(nullptr);
    // The progress window may be gone already at shut-down: no hideFor here.
    items_.clear();
}

bool RecorderRunners::rebuild() {
    timerWanted_ = false;
    timer_->setEnabled(false);
    clear();
    const Recorders& recorders = config_.recorders;
    const RecorderModels& models = config_.models();
    int encoderBase = 0;
    for (int i = 0; i < recorders.count(); ++i) {
        const Recorder& recorder = recorders.item(i);
        RecorderModel model;
        if (recorder.modelIndex >= 0 && recorder.modelIndex < models.count())
            model.assign(models.item(recorder.modelIndex));
        auto entry = std::make_unique<RecorderRunner>(*this, recorder, model, i, encoderBase);
        encoderBase += model.encoderMax;
        entry->onListChanged = [this](RecorderRunner& sender) {
            if (onListChanged) onListChanged(*this, sender.recorderIndex);
        };
        entry->onDetailChanged = [this](RecorderRunner& sender, int index) {
            if (onDetailChanged) onDetailChanged(*this, sender.recorderIndex, index);
        };
        items_.push_back(std::move(entry));
        if (onChanged) onChanged(*this);
    }
    // The marks of recorders that are gone go with them.
    markReservedProgrammes();
    return true;
}

void RecorderRunners::refreshAll() {
    for (auto& entry : items_) entry->reset();
    timerWanted_ = true;
    timer_->setEnabled(true);
}

void RecorderRunners::stopAll() {
    for (auto& entry : items_) entry->stop();
    timerWanted_ = false;
    timer_->setEnabled(false);
}

bool RecorderRunners::readDetail(int recorderIndex, int itemIndex) {
    if (recorderIndex < 0 || recorderIndex >= count()) return false;
    // A refused request must not relabel the detail read that is running.
    if (items(recorderIndex).jobKind != kJobIdle) return false;
    detailRecorderIndex = recorderIndex;
    detailItemIndex = itemIndex;
    return items(recorderIndex).startReadDetail(itemIndex);
}

void RecorderRunners::clear() {
    for (auto& entry : items_) entry->stop();
    items_.clear();
}

void RecorderRunners::connectGuide(ProgrammeList* cache) {
    if (guide_) connectReservedMarks(*guide_, config_.channels, nullptr);
    guide_ = cache;
    if (!guide_) return;
    connectReservedMarks(*guide_, config_.channels, [this] { return reservationLists(); });
    markReservedProgrammes();
}

void RecorderRunners::markReservedProgrammes() {
    if (guide_) ::markReservedProgrammes(*guide_, reservationLists(), config_.channels);
}

ReservationLists RecorderRunners::reservationLists() const {
    ReservationLists lists;
    lists.reserve(items_.size());
    for (const auto& entry : items_)
        lists.push_back({entry->recorderIndex, &entry->recorder(), &entry->items});
    return lists;
}

void RecorderRunners::warn(int recorderIndex, const SjisString& text) {
    // The views first: the box is modal, and they keep the text in view after it.
    if (onWarning) onWarning(*this, recorderIndex, text);
    messages_.show(MsgKind::Warning, text, "Tavimora");
}

void RecorderRunners::onTimer() {
    timer_->setEnabled(false);
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->tick();
    if (timerWanted_) timer_->setEnabled(true);
}
