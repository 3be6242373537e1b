/*
 * Shows one reservation's fields in form controls (ReservationEditor) and writes each user change
 * straight back into the reservation it was handed, emitting fieldChanged; the modal
 * ReservationDialog owns that working reservation and a private copy of the configuration, and
 * feeds the editor. The editor's setters only store pointers and a model, so loadControls must
 * follow them, and it sets the controls under `loading_` so that the handlers connected in build
 * skip writing. After a time change or a load, showDateTimes refreshes the labels and runs the
 * overlap check, which lists conflicting reservations and other non-conflicting airings from the
 * guide. The dialog gathers everything in prepare, run on a programmatic show, with `preparing_`
 * holding back its recorder and settings-set handlers until one final loadControls.
 */
#include "views/reservation_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <string>

#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "ui/qt_text.h"

namespace {

// The four broadcast media of the script-page models (captions padded as the recorder's
// own editor has them).
const char* const kMediumCaptions[] = {"地上アナログ", "地上デジタル", "BSデジタル  ",
                                       "CS 110°    "};

// The object name is what applyModel looks the label up by, so a label whose name changes here is
// no longer enabled or disabled with its box.
QLabel* label(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(qj(caption), parent);
    l->setObjectName(name);
    return l;
}

// AdjustToContents widens the box to its longest item, which matters for lists refilled per
// recorder or model.
QComboBox* combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(qj(caption), parent);
    c->setObjectName(name);
    return c;
}

// Named so that style sheets can select it by id, as the overlap panel's "#PanelOverlap" border
// does.
QWidget* panel(QWidget* parent, const char* name) {
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    return p;
}

// Clears first, so a refill never appends; item i is names[i], and the position handlers rely on
// that, storing the box position itself as the field's value.
void fillNames(QComboBox& box, const std::vector<SjisString>& names) {
    box.clear();
    for (const SjisString& name : names) box.addItem(fromSjis(name));
}

// Selects `position` when it is inside the list; otherwise nothing is selected.
void selectIfInside(QComboBox& box, int position) {
    // For example, a stored 7 in a four-item box leaves it blank; the handlers ignore index -1, so
    // the field keeps its 7 until the user picks something.
    box.setCurrentIndex(position >= 0 && position < box.count() ? position : -1);
}

// Falls back when the text does not parse; an empty field with fallback -1 gives -1, which
// selectIfInside then turns into no selection.
int integerOr(const SjisString& text, int fallback) {
    int value = 0;
    return parseInt(text, value) ? value : fallback;
}

// Only hour and minute, zero-padded: 9 and 5 give "09:05"; the date is shown by separate labels.
QString timeText(const FieldDateTime& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.hour, t.minute);
    return QString::fromLatin1(buffer);
}

QPushButton* stepButton(QWidget* parent, const char* caption, const QString& name) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    return b;
}

}  // namespace

// The default `today_` reads the system date at midnight; the dialog's prepare replaces it when it
// has a clock of its own.
ReservationEditor::ReservationEditor(QWidget* parent) : QWidget(parent) {
    setObjectName("FrameRdRate");
    today_ = [] {
        const QDate d = QDate::currentDate();
        return FieldDateTime(d.year(), d.month(), d.day(), 0, 0);
    };
    // applyModel enables and disables controls that build creates, so it has to come second.
    build();
    applyModel();
}

ReservationEditor::~ReservationEditor() = default;

// Builds the panels top to bottom, fills the lists that do not depend on a recorder, and connects
// the handlers; recorder- and model-dependent lists are filled later by loadControls.
void ReservationEditor::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Execution, title, channel, genre, overlap.
    panelConfig1_ = panel(this, "PanelConfig1");
    auto* c1 = new QGridLayout(panelConfig1_);
    c1->setContentsMargins(4, 4, 4, 4);
    chkBoxExecute_ = check(panelConfig1_, "ChkBoxExecute", "実行");
    editTitle_ = new QLineEdit(panelConfig1_);
    editTitle_->setObjectName("EditTitle");
    editTitle_->setMinimumWidth(320);
    cBoxChMedia_ = combo(panelConfig1_, "CBoxChMedia");
    cBoxChannel_ = combo(panelConfig1_, "CBoxChannel");
    cBoxChannel_->setMinimumWidth(120);
    cBoxGenre_ = combo(panelConfig1_, "CBoxJanru");
    cBoxGenre_->setMinimumWidth(120);
    labelOverlap_ = label(panelConfig1_, "LabelOverlap", "");
    labelOverlap_->setStyleSheet("color: #FF0000; font-weight: bold;");
    c1->addWidget(chkBoxExecute_, 0, 0);
    c1->addWidget(label(panelConfig1_, "LabelTitle", "タイトル"), 0, 1);
    c1->addWidget(editTitle_, 0, 2, 1, 5);
    c1->addWidget(cBoxChMedia_, 1, 0, 1, 2);
    c1->addWidget(label(panelConfig1_, "LabelChannel", "CH"), 1, 2, Qt::AlignRight);
    c1->addWidget(cBoxChannel_, 1, 3);
    c1->addWidget(label(panelConfig1_, "LabelJanru", "ジャンル"), 1, 4, Qt::AlignRight);
    c1->addWidget(cBoxGenre_, 1, 5);
    c1->addWidget(labelOverlap_, 1, 6);
    c1->setColumnStretch(6, 1);
    layout->addWidget(panelConfig1_);

    // What is in the way, and the other airings that are not.
    panelOverlap_ = panel(this, "PanelOverlap");
    panelOverlap_->setStyleSheet("#PanelOverlap { border: 1px solid #FF0000; }");
    overlapLines_ = new QVBoxLayout(panelOverlap_);
    overlapLines_->setContentsMargins(6, 4, 6, 4);
    overlapLines_->setSpacing(2);
    panelOverlap_->hide();
    layout->addWidget(panelOverlap_);

    // Start and stop rows.
    panelDateTime_ = panel(this, "PanelDateTime");
    auto* dt = new QGridLayout(panelDateTime_);
    dt->setContentsMargins(4, 4, 4, 4);
    // Minutes moved per button, paired by position with the captions on the next line.
    const int steps[] = {-10, -1, 1, 10};
    const char* captions[] = {"<<", "<", ">", ">>"};
    // Builds one row, start (r 0) or stop (r 1); `move` is the member that shifts that row's time.
    auto row = [&](int r, const char* caption, const char* prefix, QLabel*& date, QLabel*& time,
                   void (ReservationEditor::*move)(int)) {
        dt->addWidget(label(panelDateTime_, r == 0 ? "LabelStart" : "LabelStop", caption), r, 0);
        for (int i = 0; i < 4; ++i) {
            QPushButton* b = stepButton(panelDateTime_, captions[i],
                                        QString::fromLatin1(prefix) + QString::number(i));
            const int minutes = steps[i];
            // Checked here because moveStart and moveStop dereference `reservation_` without a
            // check.
            connect(b, &QPushButton::clicked, this, [this, move, minutes] {
                if (reservation_) (this->*move)(minutes);
            });
            // Columns 1 and 2 for the backward buttons, then 5 and 6 for the forward ones (i 2
            // gives 1 + 2 + 2), leaving 3 and 4 to the date and time labels.
            dt->addWidget(b, r, 1 + i + (i >= 2 ? 2 : 0));
        }
        date = label(panelDateTime_, r == 0 ? "LabelStartDate" : "LabelStopDate", "");
        time = label(panelDateTime_, r == 0 ? "LabelStartTime" : "LabelStopTime", "");
        date->setMinimumWidth(110);
        date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dt->addWidget(date, r, 3);
        dt->addWidget(time, r, 4);
    };
    row(0, "録画開始日時", "BtnStart", labelStartDate_, labelStartTime_,
        &ReservationEditor::moveStart);
    row(1, "録画終了日時", "BtnStop", labelStopDate_, labelStopTime_, &ReservationEditor::moveStop);
    // The repeat-mode box sits beside the start row and the day/week toggle beside the stop row,
    // in column 7; column 8 takes the spare width.
    cBoxDateMode_ = combo(panelDateTime_, "CBoxDateMode");
    btnDayWeek_ = new QPushButton(panelDateTime_);
    btnDayWeek_->setObjectName("BtnDayWeek");
    dt->addWidget(cBoxDateMode_, 0, 7);
    dt->addWidget(btnDayWeek_, 1, 7);
    dt->setColumnStretch(8, 1);
    layout->addWidget(panelDateTime_);

    // Recording options.
    panelConfig2_ = panel(this, "PanelConfig2");
    auto* c2 = new QGridLayout(panelConfig2_);
    c2->setContentsMargins(4, 4, 4, 4);
    cBoxRate_ = combo(panelConfig2_, "CBoxRate");
    cBoxAudio_ = combo(panelConfig2_, "CBoxAudio");
    cBoxMedium_ = combo(panelConfig2_, "CBoxMedhia");
    cBoxDvdr_ = combo(panelConfig2_, "CBoxDvdr");
    chkBoxHighRateSaved_ = check(panelConfig2_, "ChkBoxHighRateSaved", "高レート節約");
    chkBoxSilentCut_ = check(panelConfig2_, "ChkBoxSilentCut", "無音部分チャプター分割");
    cBoxAspect_ = combo(panelConfig2_, "CBoxAspect");
    cBoxChapAA_ = combo(panelConfig2_, "CBoxChapAA");
    cBoxAudioLine_ = combo(panelConfig2_, "CBoxAudioLine");
    cBoxDvdChapter_ = combo(panelConfig2_, "CBoxDvdChapter");
    // A right-aligned caption in column c with its box in column c + 1.
    auto pair = [&](int r, int c, const char* name, const char* caption, QComboBox* box) {
        c2->addWidget(label(panelConfig2_, name, caption), r, c, Qt::AlignRight);
        c2->addWidget(box, r, c + 1);
    };
    pair(0, 0, "LabelRate", "映像", cBoxRate_);
    pair(0, 2, "LabelAudio", "音声", cBoxAudio_);
    pair(0, 4, "LabelMedhia", "記録先", cBoxMedium_);
    pair(1, 0, "LabelDvdr", "R互換", cBoxDvdr_);
    c2->addWidget(chkBoxHighRateSaved_, 1, 2, 1, 2);
    c2->addWidget(chkBoxSilentCut_, 1, 4, 1, 2);
    pair(2, 0, "LabelAspect", "画面比率", cBoxAspect_);
    pair(2, 2, "LabelCapAA", "音声多重分割", cBoxChapAA_);
    pair(2, 4, "LabelAudioLine", "ライン音声", cBoxAudioLine_);
    pair(3, 0, "LabelDvdChapter", "DVDﾁｬﾌﾟﾀｰ分割", cBoxDvdChapter_);
    c2->setColumnStretch(6, 1);
    layout->addWidget(panelConfig2_);

    // Encoder and folder.
    panelFolder_ = panel(this, "PanelFolder");
    auto* f = new QHBoxLayout(panelFolder_);
    f->setContentsMargins(4, 4, 4, 4);
    cBoxEncoder_ = combo(panelFolder_, "CBoxEncoder");
    cBoxFolder_ = combo(panelFolder_, "CBoxFolder");
    cBoxFolder_->setMinimumWidth(120);
    f->addWidget(label(panelFolder_, "LabelEncoder", "録画チューナー"));
    f->addWidget(cBoxEncoder_);
    f->addSpacing(12);
    f->addWidget(label(panelFolder_, "LabelFolder", "格納フォルダ"));
    f->addWidget(cBoxFolder_);
    f->addStretch(1);
    layout->addWidget(panelFolder_);

    // Options of the script-page models.
    panelXd91_ = panel(this, "PanelXD91");
    auto* x = new QHBoxLayout(panelXd91_);
    x->setContentsMargins(4, 4, 4, 4);
    cBoxPriority_ = combo(panelXd91_, "CBoxPriority");
    chkBoxAutoDel_ = check(panelXd91_, "ChkBoxAutoDel", "自動削除");
    chkBoxTitleLink_ = check(panelXd91_, "ChkBoxTitleLink", "番組追跡");
    cBoxSportExt_ = combo(panelXd91_, "CBoxSportExt");
    x->addWidget(label(panelXd91_, "LabelPriority", "優先度"));
    x->addWidget(cBoxPriority_);
    x->addWidget(chkBoxAutoDel_);
    x->addWidget(chkBoxTitleLink_);
    x->addWidget(label(panelXd91_, "LabelSportExt", "ｽﾎﾟｰﾂ延長"));
    x->addWidget(cBoxSportExt_);
    x->addStretch(1);
    layout->addWidget(panelXd91_);

    panelComment_ = panel(this, "PanelComment");
    auto* cm = new QVBoxLayout(panelComment_);
    cm->setContentsMargins(4, 4, 4, 4);
    memoComment_ = new QPlainTextEdit(panelComment_);
    memoComment_->setObjectName("MemoComment");
    // Four text lines plus a fixed margin of 12.
    memoComment_->setFixedHeight(4 * memoComment_->fontMetrics().lineSpacing() + 12);
    cm->addWidget(label(panelComment_, "LabelComment", "番組説明"));
    cm->addWidget(memoComment_);
    layout->addWidget(panelComment_);

    // Fixed lists.
    fillNames(*cBoxAudio_, audioNames(0));
    fillNames(*cBoxMedium_, mediumNames());
    fillNames(*cBoxDvdr_, dvdrNames());
    fillNames(*cBoxAspect_, aspectNames());
    fillNames(*cBoxChapAA_, audioChapterNames());
    fillNames(*cBoxAudioLine_, lineAudioNames());
    fillNames(*cBoxDvdChapter_, dvdChapterNames());
    fillNames(*cBoxPriority_, priorityNames());
    fillNames(*cBoxSportExt_, sportExtNames());

    // Handlers: each writes one field at once.
    auto onCheck = [this](QCheckBox* box, bool Reservation::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (loading_ || !reservation_) return;
            reservation_->*field = on;
            emit fieldChanged();
        });
    };
    onCheck(chkBoxExecute_, &Reservation::execution);
    onCheck(chkBoxHighRateSaved_, &Reservation::highRateSaved);
    onCheck(chkBoxSilentCut_, &Reservation::silentCut);
    onCheck(chkBoxAutoDel_, &Reservation::autoDel);
    onCheck(chkBoxTitleLink_, &Reservation::titleLink);
    // The box position is stored as the field's byte; a cleared box (-1) writes nothing.
    auto onPosition = [this](QComboBox* box, std::uint8_t Reservation::*field) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, field](int i) {
            if (loading_ || !reservation_ || i < 0) return;
            reservation_->*field = static_cast<std::uint8_t>(i);
            emit fieldChanged();
        });
    };
    onPosition(cBoxMedium_, &Reservation::medium);
    onPosition(cBoxAudio_, &Reservation::audio);
    onPosition(cBoxDvdr_, &Reservation::dvdCompatibility);
    onPosition(cBoxAspect_, &Reservation::aspect);
    onPosition(cBoxPriority_, &Reservation::priority);
    onPosition(cBoxSportExt_, &Reservation::sportExt);
    onPosition(cBoxChapAA_, &Reservation::audioAutoChapter);
    onPosition(cBoxAudioLine_, &Reservation::audioLine);
    onPosition(cBoxDvdChapter_, &Reservation::dvdChChapter);

    // The title and description are written as they are typed, so that OK never misses
    // the last edit.
    connect(editTitle_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (loading_ || !reservation_) return;
        reservation_->title = toSjis(text);
        emit fieldChanged();
    });
    connect(memoComment_, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_ || !reservation_) return;
        reservation_->comment = toSjis(memoComment_->toPlainText());
        emit fieldChanged();
    });
    // Writes the raw position, unlike rate, folder and encoder, which go through a table.
    connect(cBoxGenre_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_ || !reservation_ || i < 0) return;
        // A reservation holds the genre's position; the form posts the value found there.
        reservation_->genre = i;
        emit fieldChanged();
    });
    // loadControls skips rate names that are empty, so box positions differ from rate indexes:
    // names {"A", "", "B"} with indexes {0, 1, 2} give a box {A, B} and `rateIndexes_` {0, 2}, and
    // choosing B writes 2.
    connect(cBoxRate_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_ || !reservation_ || i < 0 || static_cast<size_t>(i) >= rateIndexes_.size())
            return;
        reservation_->rate = static_cast<std::uint8_t>(rateIndexes_[static_cast<size_t>(i)]);
        emit fieldChanged();
    });
    // Folders are stored by value, not position; with no recorder lists nothing is written.
    connect(cBoxFolder_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_ || !reservation_ || i < 0 || !lists_ ||
            static_cast<size_t>(i) >= lists_->folderValues.size())
            return;
        reservation_->folder = lists_->folderValues[static_cast<size_t>(i)];
        emit fieldChanged();
    });
    // The only field handler that reruns the overlap check, with the new encoder code already in
    // the reservation.
    connect(cBoxEncoder_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_ || !reservation_ || i < 0 || static_cast<size_t>(i) >= encoderCodes_.size())
            return;
        reservation_->encoder = encoderCodes_[static_cast<size_t>(i)];
        emit fieldChanged();
        checkOverlap();
    });
    // A channel chosen by hand replaces the programme link, so the link is dropped first;
    // script-page models store the composite "medium,position,list index", others the value listed
    // at that position.
    connect(cBoxChannel_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_ || !reservation_ || i < 0) return;
        reservation_->channelItem = nullptr;
        if (scriptFamily()) {
            writeScriptChannel();
        } else if (lists_ && static_cast<size_t>(i) < lists_->channelValues.size()) {
            reservation_->channelValue = lists_->channelValues[static_cast<size_t>(i)];
        }
        emit fieldChanged();
    });
    // Refilling the channel box fires its handler for each change, so `loading_` is raised around
    // the refill; the first channel of the new medium, selected by the refill, is then written
    // once.
    connect(cBoxChMedia_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_ || !reservation_ || i < 0 || !scriptFamily()) return;
        loading_ = true;
        fillChannelsForMedium(i);
        loading_ = false;
        reservation_->channelItem = nullptr;
        writeScriptChannel();
        emit fieldChanged();
    });
    // Both ends take the same repeat mode; showDateTimes then redraws the labels and, under
    // `loading_`, resets this box.
    connect(cBoxDateMode_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_ || !reservation_ || i < 0) return;
        reservation_->dateTimeStart.setMode(i);
        reservation_->dateTimeStop.setMode(i);
        emit fieldChanged();
        showDateTimes();
    });
    // Toggled against today's date from `today_`, so a test or the dialog's clock decides which
    // day is used.
    connect(btnDayWeek_, &QPushButton::clicked, this, [this] {
        if (!reservation_) return;
        const FieldDateTime today = today_();
        reservation_->dateTimeStart.toggleRepeat(today);
        reservation_->dateTimeStop.toggleRepeat(today);
        emit fieldChanged();
        showDateTimes();
    });
}

bool ReservationEditor::scriptFamily() const { return model_.usesScriptPages(); }

// Only the panels change; the controls are not reloaded.
void ReservationEditor::setMode(int mode) {
    mode_ = mode;
    applyMode();
}

// Preset mode keeps the recording options and the script-page options; title, channel, dates,
// folder and description are hidden, and the overlap panel too, since overlapList gives nothing in
// that mode.
void ReservationEditor::applyMode() {
    const bool preset = mode_ == PresetMode;
    panelConfig1_->setVisible(!preset);
    panelComment_->setVisible(!preset);
    panelDateTime_->setVisible(!preset);
    panelFolder_->setVisible(!preset);
    if (preset) panelOverlap_->hide();
}

// Not owned and not loaded: loadControls has to follow.
void ReservationEditor::setReservation(Reservation* reservation) { reservation_ = reservation; }

// Copies the model so a later change to the source does not reach the editor; only enable states
// change here.
void ReservationEditor::setModel(const RecorderModel& model) {
    model_.assign(model);
    applyModel();
}

// The recorder and its lists are only stored; they take effect at the next loadControls or overlap
// check.
void ReservationEditor::setRecorder(const Recorder* recorder, const ReservationList* lists,
                                    int recorderIndex) {
    recorder_ = recorder;
    lists_ = lists;
    recorderIndex_ = recorderIndex;
}

// The guide and clock feed the other-airings search; without either, checkOverlap skips it.
void ReservationEditor::setGuide(const ProgrammeList* guide, const Configuration* config,
                                 std::function<FieldDateTime()> now) {
    guide_ = guide;
    config_ = config;
    now_ = std::move(now);
}

// Each optional box goes with its caption, looked up by object name and skipped when not found;
// the medium box and the script-page panel need a model whose netNaviVersion is above 2.
void ReservationEditor::applyModel() {
    auto enable = [this](QComboBox* box, const char* labelName, bool on) {
        box->setEnabled(on);
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(labelName))) l->setEnabled(on);
    };
    enable(cBoxAspect_, "LabelAspect", model_.aspect != 0);
    enable(cBoxDvdChapter_, "LabelDvdChapter", model_.dvdChapter != 0);
    enable(cBoxChapAA_, "LabelCapAA", model_.audioAutoChapter != 0);
    enable(cBoxAudioLine_, "LabelAudioLine", model_.audioLine != 0);
    enable(cBoxFolder_, "LabelFolder", model_.folder != 0);
    cBoxChMedia_->setEnabled(model_.netNaviVersion > 2);
    panelXd91_->setVisible(model_.netNaviVersion > 2);
}

// Script-page models offer TS (code 3), R1 (code 1) and, unless encoderMax is 2, R2 (code 2);
// other models list R1..Rn with codes 0..n-1, so encoderMax 3 gives codes 0, 1, 2.
void ReservationEditor::fillEncoders() {
    cBoxEncoder_->clear();
    encoderCodes_.clear();
    auto add = [this](const QString& name, int code) {
        cBoxEncoder_->addItem(name);
        encoderCodes_.push_back(code);
    };
    if (scriptFamily()) {
        add(QStringLiteral("TS"), 3);
        add(QStringLiteral("R1"), 1);
        if (model_.encoderMax != 2) add(QStringLiteral("R2"), 2);
    } else {
        for (int i = 0; i < model_.encoderMax; ++i) add(QStringLiteral("R%1").arg(i + 1), i);
    }
}

// The inverse of fillEncoders' naming: code 1 is "R1" on a script-page model but "R2" on others.
QString ReservationEditor::encoderName(int encoder) const {
    if (scriptFamily()) {
        if (encoder == 3) return QStringLiteral("TS");
        return QStringLiteral("R%1").arg(encoder);
    }
    return QStringLiteral("R%1").arg(static_cast<long long>(encoder) + 1);
}

// Lists only channels whose tag equals the medium's code and whose text is not empty, keeping for
// each box position its index in the recorder's channel list; the shorter of the two arrays bounds
// the scan.
void ReservationEditor::fillChannelsForMedium(int mediumPosition) {
    cBoxChannel_->clear();
    channelListIndexes_.clear();
    if (!lists_) return;
    const int code = scriptMediumCode(mediumPosition);
    const size_t count = std::min(lists_->channelTags.size(), lists_->channelTexts.size());
    for (size_t j = 0; j < count; ++j) {
        if (lists_->channelTags[j] != code || lists_->channelTexts[j].empty()) continue;
        cBoxChannel_->addItem(fromSjis(lists_->channelTexts[j]));
        channelListIndexes_.push_back(static_cast<int>(j));
    }
    if (cBoxChannel_->count() > 0) cBoxChannel_->setCurrentIndex(0);
}

// For example, medium 1 with the third listed channel at list index 17 gives "1,2,17"; with no
// medium or channel selected the stored value stays as it was.
void ReservationEditor::writeScriptChannel() {
    const int medium = cBoxChMedia_->currentIndex();
    const int position = cBoxChannel_->currentIndex();
    if (medium < 0 || position < 0 || static_cast<size_t>(position) >= channelListIndexes_.size())
        return;
    reservation_->channelValue = std::to_string(medium) + "," + std::to_string(position) + "," +
                                 std::to_string(channelListIndexes_[static_cast<size_t>(position)]);
}

// Called under `loading_`, so the selections made here do not fire the channel handlers; only the
// explicit writes change the reservation.
void ReservationEditor::fillChannels() {
    Reservation& r = *reservation_;
    cBoxChannel_->clear();
    cBoxChMedia_->clear();
    channelListIndexes_.clear();
    if (scriptFamily()) {
        for (const char* caption : kMediumCaptions) cBoxChMedia_->addItem(qj(caption));
        // -1 when the reservation has no programme channel or no recorder is known, which sends it
        // to the later branches.
        const int listIndex =
            r.channelItem && recorder_ ? recorder_->channelListIndex(*r.channelItem) : -1;
        const std::optional<SjisString> linked =
            lists_ && listIndex >= 0 ? scriptChannelValue(*lists_, listIndex) : std::nullopt;
        // A programme channel this recorder lists: the medium comes from the first field, the box
        // selects the entry at the linked list index, and the value is rewritten in this
        // recorder's form.
        if (linked) {
            KeyedRecord parts;
            parts.splitFields(*linked);
            const int medium = integerOr(parts[0], 0);
            cBoxChMedia_->setCurrentIndex(medium);
            fillChannelsForMedium(medium);
            for (size_t k = 0; k < channelListIndexes_.size(); ++k)
                if (channelListIndexes_[k] == listIndex)
                    cBoxChannel_->setCurrentIndex(static_cast<int>(k));
            writeScriptChannel();
        } else if (r.channelItem) {
            // This recorder has no channel for the programme's: the value another recorder
            // would post is no answer, the user chooses.
            r.channelValue.clear();
            cBoxChMedia_->setCurrentIndex(-1);
        } else {
            // A hand-set value: needs at least medium and position; a medium out of range leaves
            // both boxes blank.
            KeyedRecord parts;
            parts.splitFields(r.channelValue);
            if (parts.count() >= 2) {
                const int medium = integerOr(parts[0], -1);
                selectIfInside(*cBoxChMedia_, medium);
                if (cBoxChMedia_->currentIndex() >= 0) {
                    fillChannelsForMedium(medium);
                    selectIfInside(*cBoxChannel_, integerOr(parts[1], -1));
                }
            } else {
                cBoxChMedia_->setCurrentIndex(-1);
            }
        }
        return;
    }
    // Without the recorder's lists the channel box stays empty.
    if (!lists_) return;
    // Empty when this recorder has no channel for the programme's.
    if (r.channelItem && recorder_)
        r.channelValue = recorderChannelValue(*recorder_, model_, *r.channelItem, lists_);
    // Every channel text is listed, in list order; the first entry whose value equals the stored
    // one is selected, and none matching leaves the box blank.
    for (const SjisString& text : lists_->channelTexts) cBoxChannel_->addItem(fromSjis(text));
    int selected = -1;
    for (size_t j = 0; j < lists_->channelValues.size() && selected < 0; ++j)
        if (lists_->channelValues[j] == r.channelValue) selected = static_cast<int>(j);
    selectIfInside(*cBoxChannel_, selected);
}

// Copies every field into its control with `loading_` raised, so no handler writes back; lists
// that hang on the recorder or model (genre, channel, rate, folder, encoder) are rebuilt here.
void ReservationEditor::loadControls() {
    if (!reservation_) return;
    Reservation& r = *reservation_;
    loading_ = true;
    chkBoxExecute_->setChecked(r.execution);
    editTitle_->setText(fromSjis(r.title));

    cBoxGenre_->clear();
    // Preset mode hides this panel, so its genre box stays empty.
    if (lists_ && mode_ != PresetMode) {
        for (const SjisString& text : lists_->genreTexts) cBoxGenre_->addItem(fromSjis(text));
        // The position, as the list pages give it and the forms take it.
        selectIfInside(*cBoxGenre_, r.genre);
    }

    if (mode_ != PresetMode) {
        fillChannels();
    } else {
        cBoxChannel_->clear();
        cBoxChMedia_->clear();
    }
    memoComment_->setPlainText(fromSjis(r.comment));

    // The rate choices depend on the model's rate row, so a new model needs this reload.
    cBoxRate_->clear();
    rateIndexes_.clear();
    const auto& names = rateChoiceNames(model_.rateRow);
    const auto& indexes = rateChoiceIndexes(model_.rateRow);
    int rateSelected = -1;
    for (size_t i = 0; i < names.size() && i < indexes.size(); ++i) {
        if (names[i].empty()) continue;
        if (rateSelected < 0 && indexes[i] == r.rate) rateSelected = cBoxRate_->count();
        cBoxRate_->addItem(fromSjis(names[i]));
        rateIndexes_.push_back(indexes[i]);
    }
    // A rate the model does not offer shows the first one.
    cBoxRate_->setCurrentIndex(cBoxRate_->count() > 0 ? std::max(rateSelected, 0) : -1);

    selectIfInside(*cBoxAudio_, r.audio);
    selectIfInside(*cBoxMedium_, r.medium);
    selectIfInside(*cBoxDvdr_, r.dvdCompatibility);
    chkBoxHighRateSaved_->setChecked(r.highRateSaved);
    chkBoxSilentCut_->setChecked(r.silentCut);
    selectIfInside(*cBoxAspect_, r.aspect);
    selectIfInside(*cBoxChapAA_, r.audioAutoChapter);
    selectIfInside(*cBoxAudioLine_, r.audioLine);
    selectIfInside(*cBoxDvdChapter_, r.dvdChChapter);

    cBoxFolder_->clear();
    if (lists_ && mode_ != PresetMode) {
        for (const SjisString& text : lists_->folderTexts) cBoxFolder_->addItem(fromSjis(text));
        // An exact folder value wins; otherwise the entry valued "ルート"; with neither the box is
        // blank.
        int selected = -1, root = -1;
        for (size_t i = 0; i < lists_->folderValues.size(); ++i) {
            if (selected < 0 && lists_->folderValues[i] == r.folder) selected = static_cast<int>(i);
            if (root < 0 && lists_->folderValues[i] == J("ルート")) root = static_cast<int>(i);
        }
        selectIfInside(*cBoxFolder_, selected >= 0 ? selected : root);
    }

    // An encoder code the list lacks selects TS on a script-page model, shown without being
    // written; other models show no encoder.
    fillEncoders();
    int encoder = -1;
    for (size_t i = 0; i < encoderCodes_.size() && encoder < 0; ++i)
        if (encoderCodes_[i] == r.encoder) encoder = static_cast<int>(i);
    if (encoder < 0 && scriptFamily()) encoder = 0;
    selectIfInside(*cBoxEncoder_, encoder);

    selectIfInside(*cBoxPriority_, r.priority);
    chkBoxAutoDel_->setChecked(r.autoDel);
    chkBoxTitleLink_->setChecked(r.titleLink);
    selectIfInside(*cBoxSportExt_, r.sportExt);
    // Lowered before showDateTimes, which raises it again only around its own refill.
    loading_ = false;

    if (mode_ != PresetMode) showDateTimes();
}

// Called after each load and time change; the stop date is blank for a repeating start, and the
// day/week button reads by repeat kind 1 or 2 and is disabled otherwise. It ends by emitting the
// edited reservation and rerunning the overlap check.
void ReservationEditor::showDateTimes() {
    if (!reservation_) return;
    Reservation& r = *reservation_;
    const ReservationTime& start = r.dateTimeStart;
    const ReservationTime& stop = r.dateTimeStop;
    labelStartDate_->setText(fromSjis(start.displayText("yy/mm/dd(aaa)")));
    labelStartTime_->setText(timeText(start));
    labelStopDate_->setText(start.mode != 0 ? QString()
                                            : fromSjis(formatDateTime("yy/mm/dd(aaa)", stop)));
    labelStopTime_->setText(timeText(stop));
    switch (start.repeatKind()) {
        case 1:
            btnDayWeek_->setText(qj("毎週に切り替え"));
            btnDayWeek_->setEnabled(true);
            break;
        case 2:
            btnDayWeek_->setText(qj("当日に切り替え"));
            btnDayWeek_->setEnabled(true);
            break;
        default:
            btnDayWeek_->setEnabled(false);
            break;
    }
    loading_ = true;
    fillNames(*cBoxDateMode_, repeatNames());
    selectIfInside(*cBoxDateMode_, start.mode);
    loading_ = false;
    emit editedChanged(r);
    checkOverlap();
}

// Preset mode yields null, which switches the overlap check and its panel off.
const ReservationList* ReservationEditor::overlapList() const {
    return mode_ == PresetMode ? nullptr : lists_;
}

// Collects every conflicting reservation except the one being edited (`editIndex_`), so a change
// does not clash with its own old entry; findConflict's first hit is what the signal names, null
// when there is none or no list.
void ReservationEditor::checkOverlap() {
    overlapping_.clear();
    otherAirings_.clear();
    const ReservationList* list = overlapList();
    if (!reservation_ || !list) {
        labelOverlap_->clear();
        panelOverlap_->hide();
        emit overlapChanged(nullptr);
        return;
    }
    for (int i = 0; i < list->count(); ++i)
        if (i != editIndex_ && reservationsConflict(*reservation_, list->items(i)))
            overlapping_.push_back(i);
    const int first = list->findConflict(*reservation_, editIndex_);
    if (first < 0) {
        labelOverlap_->clear();
        panelOverlap_->hide();
        emit overlapChanged(nullptr);
        return;
    }
    labelOverlap_->setText(qj("予約重複"));
    if (guide_ && now_) {
        // Stands in for the configuration's channel table when there is no configuration; static,
        // so the key built from it never refers to a temporary.
        static const ChannelTable noChannels;
        const AiringKey key =
            airingKey_
                ? *airingKey_
                : airingKeyOf(*reservation_, config_ ? config_->channels : noChannels, recorder_);
        // Runs only with both a guide and a clock; `airingKey_`, once set, takes the place of the
        // key derived from the reservation.
        otherAirings_ = findOtherAirings(*guide_, key, now_(), *reservation_, *list, editIndex_);
    }
    showOverlapDetail();
    emit overlapChanged(&list->items(first));
}

// Rebuilt from `overlapping_` and `otherAirings_` on each call; checkOverlap fills both first.
void ReservationEditor::showOverlapDetail() {
    while (QLayoutItem* item = overlapLines_->takeAt(0)) {
        // Deleted later (a line's own button may have called), but gone from the panel now:
        // inside the dialog's loop the deletion waits until the dialog closes.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const ReservationList* list = overlapList();
    if (!list || overlapping_.empty()) {
        panelOverlap_->hide();
        return;
    }
    auto line = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, panelOverlap_);
        l->setObjectName(name);
        overlapLines_->addWidget(l);
        return l;
    };
    line(qj("重なっている予約:"), "LabelInTheWay")->setStyleSheet("color: #FF0000;");
    for (int i : overlapping_) {
        const Reservation& other = list->items(i);
        // Date trimmed, then times, for example "12/12(土) 21:15-22:00".
        const QString when = fromSjis(other.dateTimeStart.displayText("mm/dd(aaa)")).trimmed() +
                             QLatin1Char(' ') + timeText(other.dateTimeStart) + QLatin1Char('-') +
                             timeText(other.dateTimeStop);
        line(QStringLiteral("  %1  %2  %3")
                 .arg(when, encoderName(other.encoder), fromSjis(other.title)),
             "LabelInTheWayItem");
    }
    if (guide_) {
        if (otherAirings_.empty()) {
            line(qj("重ならない別の放送は見つかりません。"), "LabelNoAiring");
        } else {
            line(qj("重ならない別の放送:"), "LabelOtherAirings");
            for (const Programme* p : otherAirings_) {
                auto* row = new QWidget(panelOverlap_);
                row->setObjectName("OtherAiring");
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                QString channel;
                // The channel name is shown only for an index inside the configuration's table;
                // otherwise that part is empty.
                if (config_ && p->channel >= 0 && p->channel < config_->channels.count())
                    channel = fromSjis(config_->channels.item(p->channel).name);
                auto* text = new QLabel(
                    QStringLiteral("  %1 %2-%3  %4  %5")
                        .arg(
                            fromSjis(formatDateTime("mm/dd(aaa)", p->dateTimeStart)),
                            timeText(p->dateTimeStart), timeText(p->dateTimeStop), channel,
                            fromSjis(p->title) + (p->episodeNumber > 0
                                                      ? QStringLiteral(" #%1").arg(p->episodeNumber)
                                                      : QString())),
                    row);
                auto* button = new QPushButton(qj("この放送にする"), row);
                button->setObjectName("BtnSwitchAiring");
                // The click reloads every control, which reruns this function and removes the very
                // row holding the button, hence the deferred deletion above.
                connect(button, &QPushButton::clicked, this, [this, p] { switchToAiring(*p); });
                h->addWidget(text, 1);
                h->addWidget(button);
                overlapLines_->addWidget(row);
            }
        }
    }
    panelOverlap_->show();
}

// Needs the configuration to map the programme onto this recorder; without it nothing changes.
void ReservationEditor::switchToAiring(const Programme& programme) {
    if (!reservation_ || !config_) return;
    moveToAiring(*reservation_, programme, *config_, recorder_, &model_, lists_);
    // The airing chosen is the one edited now; the one left becomes another airing.
    AiringKey key = airingKey_ ? *airingKey_ : airingKeyOf(programme);
    key.channel = programme.channel;
    key.start = programme.dateTimeStart;
    airingKey_ = key;
    emit fieldChanged();
    // Reloads everything, which also reruns the overlap check for the new times.
    loadControls();
}

// Moves the start; if the stop's minute of day no longer lies after it, the stop becomes start
// plus one minute: start 21:55 stop 22:00 moved +10 gives 22:05-22:06.
void ReservationEditor::moveStart(int minutes) {
    ReservationTime& start = reservation_->dateTimeStart;
    ReservationTime& stop = reservation_->dateTimeStop;
    if (minutes > 0)
        start.incMinutes(minutes);
    else
        start.decMinutes(-minutes);
    if (stop.minuteOfDay() <= start.minuteOfDay()) {
        stop.assign(start);
        stop.incMinutes(1);
    }
    emit fieldChanged();
    showDateTimes();
}

// The mirror of moveStart: start 21:00 stop 21:05 moved -10 gives a stop of 20:55 and a start
// pushed back to 20:54.
void ReservationEditor::moveStop(int minutes) {
    ReservationTime& start = reservation_->dateTimeStart;
    ReservationTime& stop = reservation_->dateTimeStop;
    if (minutes > 0)
        stop.incMinutes(minutes);
    else
        stop.decMinutes(-minutes);
    if (stop.minuteOfDay() <= start.minuteOfDay()) {
        start.assign(stop);
        start.decMinutes(1);
    }
    emit fieldChanged();
    showDateTimes();
}

// `working_` is the reservation the editor writes into; the window flags give a title bar without
// the system buttons, so OK and Cancel end the dialog.
ReservationDialog::ReservationDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      working_(std::make_unique<Reservation>()) {
    setObjectName("RdRecSettingForm");
    setWindowTitle(qj("録画設定"));
    setFont(formFont(12));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // The dialog resizes to its contents as panels are hidden or shown by mode and model.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    panelRdList_ = panel(this, "PanelRdList");
    auto* rd = new QHBoxLayout(panelRdList_);
    rd->setContentsMargins(0, 0, 0, 0);
    cBoxRdList_ = combo(panelRdList_, "CBoxRdList");
    cBoxRdList_->setMinimumWidth(160);
    rd->addWidget(label(panelRdList_, "LabelRdList", "録画機種"));
    rd->addWidget(cBoxRdList_);
    rd->addStretch(1);
    layout->addWidget(panelRdList_);

    auto* panelRate = panel(this, "PanelRateList");
    auto* rate = new QHBoxLayout(panelRate);
    rate->setContentsMargins(0, 0, 0, 0);
    cBoxRateList_ = combo(panelRate, "CBoxRateList");
    cBoxRateList_->setMinimumWidth(160);
    rate->addWidget(label(panelRate, "LabelRateList", "設定セット"));
    rate->addWidget(cBoxRateList_);
    rate->addStretch(1);
    layout->addWidget(panelRate);

    panelExtension_ = panel(this, "PanelExtension");
    auto* ext = new QHBoxLayout(panelExtension_);
    ext->setContentsMargins(0, 0, 0, 0);
    QLabel* warning =
        label(panelExtension_, "LabelExtension", "野球により延長するおそれがあります。");
    warning->setStyleSheet("color: #FF0000;");
    ext->addWidget(warning);
    layout->addWidget(panelExtension_);

    editor_ = new ReservationEditor(this);
    layout->addWidget(editor_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bBtnOk_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), qj("設定保存"), this);
    bBtnOk_->setObjectName("BBtnOk");
    bBtnOk_->setDefault(true);
    bBtnCancel_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  qj("キャンセル"), this);
    bBtnCancel_->setObjectName("BBtnCancel");
    buttons->addWidget(bBtnOk_);
    buttons->addWidget(bBtnCancel_);
    layout->addLayout(buttons);
    connect(bBtnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(bBtnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Re-emits the editor's signals so listeners need only the dialog.
    connect(editor_, &ReservationEditor::overlapChanged, this, &ReservationDialog::overlapChanged);
    connect(editor_, &ReservationEditor::editedChanged, this, &ReservationDialog::editedChanged);
    // Skipped while prepare or selectRecorder set the box; a user's choice switches model and
    // lists, then reloads the controls.
    connect(cBoxRdList_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (preparing_ || i < 0) return;
        recorderIndex_ = i;
        followRecorder();
        editor_->loadControls();
    });
    // The chosen set's settings overwrite the working reservation before the controls reload.
    connect(cBoxRateList_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (preparing_ || i < 0) return;
        presetIndex_ = i;
        applySettingsSet(i);
        editor_->loadControls();
    });
}

ReservationDialog::~ReservationDialog() = default;

// Works on a copy, so edits in the dialog never reach the live configuration; the genre map is
// kept as a member because the copy is built with it.
void ReservationDialog::takeConfiguration(const Configuration& live) {
    // The copy's genre defaults are overwritten by the assignment; it only needs some.
    genreDefaults_ = std::make_unique<GenreMap>();
    genreDefaults_->assign(live.genres);
    auto copy = std::make_unique<Configuration>(live.save(), live.models(), *genreDefaults_);
    copy->assign(live);
    config_ = std::move(copy);
}

// Sets the box under `preparing_` so its handler does not load, and detaches the editor from any
// recorder until followRecorder or prepare supplies one.
void ReservationDialog::selectRecorder(int index) {
    recorderIndex_ = index;
    if (index >= 0 && index < cBoxRdList_->count()) {
        preparing_ = true;
        cBoxRdList_->setCurrentIndex(index);
        preparing_ = false;
    }
    editor_->setRecorder(nullptr, nullptr, index);
}

// Passed on so the overlap check skips this entry.
void ReservationDialog::setEditIndex(int index) {
    editIndex_ = index;
    editor_->setEditIndex(index);
}

// Only selects; the set is applied by prepare.
void ReservationDialog::selectSettingsSet(int index) {
    presetIndex_ = index;
    if (index >= 0 && index < cBoxRateList_->count()) {
        preparing_ = true;
        cBoxRateList_->setCurrentIndex(index);
        preparing_ = false;
    }
}

void ReservationDialog::setGuide(const ProgrammeList* guide, std::function<FieldDateTime()> now) {
    guide_ = guide;
    now_ = std::move(now);
}

// The model changes only for a valid model index; the lists come from `listSource_`, and without
// it the editor gets none.
void ReservationDialog::followRecorder() {
    if (!config_ || recorderIndex_ < 0 || recorderIndex_ >= config_->recorders.count()) return;
    const Recorder& recorder = config_->recorders.item(recorderIndex_);
    const RecorderModels& models = config_->models();
    if (recorder.modelIndex >= 0 && recorder.modelIndex < models.count())
        editor_->setModel(models.item(recorder.modelIndex));
    editor_->setRecorder(&recorder, listSource_ ? listSource_(recorderIndex_) : nullptr,
                         recorderIndex_);
}

// Ignored for an index outside the configuration's sets.
void ReservationDialog::applySettingsSet(int index) {
    if (!config_ || index < 0 || index >= config_->presets->count()) return;
    working_->applyPreset(config_->presets->items(index));
}

// Order matters: mode first so panels and the OK caption fit, then the recorder and settings-set
// lists, the working reservation with guide and clock, the recorder with its model and lists, and
// the settings set; `preparing_` is lowered only then, and one loadControls shows the result.
void ReservationDialog::prepare() {
    preparing_ = true;
    editor_->setMode(mode_);
    panelRdList_->setVisible(mode_ != ReservationEditor::ChangeMode);
    // "実行" in every mode except preset, where the caption is "設定保存".
    bBtnOk_->setText(qj(mode_ != ReservationEditor::PresetMode ? "実行" : "設定保存"));
    panelExtension_->setVisible(extensionWarning_);

    cBoxRdList_->clear();
    cBoxRateList_->clear();
    if (config_) {
        for (int i = 0; i < config_->recorders.count(); ++i)
            cBoxRdList_->addItem(fromSjis(config_->recorders.item(i).name));
        for (int i = 0; i < config_->presets->count(); ++i)
            cBoxRateList_->addItem(fromSjis(config_->presets->items(i).name));
    }
    cBoxRateList_->setCurrentIndex(
        presetIndex_ >= 0 && presetIndex_ < cBoxRateList_->count() ? presetIndex_ : -1);
    editor_->setReservation(working_.get());
    editor_->setEditIndex(editIndex_);
    editor_->setGuide(guide_, config_.get(), now_);
    // Without a clock the editor keeps reading the system date.
    if (now_) editor_->setToday(now_);
    editor_->setAiringKey(airingKey_);
    if (config_ && recorderIndex_ >= 0 && recorderIndex_ < config_->recorders.count()) {
        cBoxRdList_->setCurrentIndex(recorderIndex_);
        followRecorder();
    } else {
        cBoxRdList_->setCurrentIndex(-1);
        editor_->setRecorder(nullptr, nullptr, recorderIndex_);
    }
    applySettingsSet(presetIndex_);
    preparing_ = false;
    editor_->loadControls();
}

// Only a show from code prepares again; a spontaneous one, as the windowing system sends, keeps
// the edits in place.
void ReservationDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) prepare();
    QDialog::showEvent(event);
}

// After closing, listeners are told there is no overlap left to show and that editing has ended.
void ReservationDialog::done(int result) {
    QDialog::done(result);
    emit overlapChanged(nullptr);
    emit editingEnded();
}
