/*
 * Saves a recorder's reservations to a file, or loads a file's reservations into a recorder,
 * either replacing or adding to what the recorder holds. Each side (source and target) is a
 * stacked widget with a recorder page and a file page; the chosen action decides which page each
 * side shows. On execute, both sides are turned into BackupRecorder records and handed to
 * BackupProcedure. The procedure's callbacks drive the progress bar, the progress window, the
 * status label and the closing message box. The model lists and the first recorder's settings are
 * filled once, on the first show.
 */
#include "views/backup_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <system_error>

#include "backup/backup_procedure.h"
#include "records/configuration.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "runtime/shared_objects.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/recorder_tab.h"

namespace {

// Until a model is chosen the address names a recorder by its usual host name.
constexpr const char* kDefaultAddress = "http://rd-recorder";

// The bar's range: a recorder holds at most 32 reservations.
constexpr int kProgressMax = 32;

// The object name is the name followed by the side's prefix: named("Source", "PCtrl") gives
// "PCtrlSource".
QString named(const char* prefix, const char* name) {
    return QString::fromLatin1(name) + QString::fromLatin1(prefix);
}

// Only the last path component is shown in the side's label.
QString fileName(const std::filesystem::path& file) {
    return QString::fromStdString(file.filename().string());
}

}  // namespace

// Widgets are built and wired first; the shared objects and the procedure come last, and the
// procedure's callbacks touch only widgets built above.
BackupWindow::BackupWindow(const Platform& platform, std::filesystem::path fallbackFolder,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), platform_(platform) {
    setObjectName("FormRdRecBackup");
    setWindowTitle(qj("予約情報の保存／復元"));
    setFont(formFont(12));

    auto* actionLabel = new QLabel(qj("動作を選択"), this);
    actionLabel->setObjectName("LabelAction");
    cBoxAction_ = new QComboBox(this);
    cBoxAction_->setObjectName("CBoxAction");
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(actionLabel);
    actionRow->addWidget(cBoxAction_, 1);

    auto* sourceGroup = new QGroupBox(qj("コピー元"), this);
    sourceGroup->setObjectName("GroupSource");
    source_ = buildSide(*sourceGroup, "Source");
    auto* targetGroup = new QGroupBox(qj("コピー先"), this);
    targetGroup->setObjectName("GroupTarget");
    target_ = buildSide(*targetGroup, "Target");
    auto* sides = new QHBoxLayout;
    sides->addWidget(sourceGroup);
    sides->addWidget(targetGroup);

    auto* progressGroup = new QGroupBox(qj("実行状況"), this);
    progressGroup->setObjectName("GroupProgress");
    progressBar_ = new QProgressBar(progressGroup);
    progressBar_->setObjectName("ProgressBar");
    progressBar_->setRange(0, kProgressMax);
    progressBar_->setVisible(false);
    labelStatus_ = new QLabel(progressGroup);
    labelStatus_->setObjectName("LabelStatus");
    labelStatus_->setWordWrap(true);
    labelStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* progressLayout = new QVBoxLayout(progressGroup);
    progressLayout->addWidget(progressBar_);
    progressLayout->addWidget(labelStatus_);
    progressGroup->setMinimumHeight(56);
    btnExecute_ = new QPushButton(qj("実行"), this);
    btnExecute_->setObjectName("BtnExecute");
    btnExecute_->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progressGroup, 1);
    bottom->addWidget(btnExecute_, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(actionRow);
    layout->addLayout(sides, 1);
    layout->addLayout(bottom);
    // Two lists side by side, each wide enough for the titles.
    resize(1100, 520);

    connect(cBoxAction_, &QComboBox::currentIndexChanged, this, &BackupWindow::actionChange);
    for (const Side* side : {&source_, &target_}) {
        connect(side->checkSecurity, &QCheckBox::toggled, this, &BackupWindow::securityChange);
        QComboBox* models = side->cBoxModel;
        QLineEdit* address = side->editAddress;
        connect(models, &QComboBox::activated, this, [this, models, address](int index) {
            if (index >= 0) address->setText(QStringLiteral("http://") + models->itemText(index));
            updateExecute();
        });
    }
    connect(source_.btnBrowse, &QPushButton::clicked, this, &BackupWindow::browseSource);
    connect(target_.btnBrowse, &QPushButton::clicked, this, &BackupWindow::browseTarget);
    connect(btnExecute_, &QPushButton::clicked, this, &BackupWindow::btnExecuteClick);

    shared_ = std::make_unique<SharedObjectsScope>(platform, fallbackFolder);
    backup_ =
        std::make_unique<BackupProcedure>(*shared().models, platform.dispatcher, platform.messages);
    BackupProcedure& b = *backup_;
    // The whole window stays disabled from the first message until onEndMessage or endRun.
    b.onMessage = [this](const SjisString& text) {
        if (progressWindow_) showProgress(*progressWindow_, text);
        setEnabled(false);
    };
    b.onEndMessage = [this] {
        setEnabled(true);
        if (progressWindow_) hideProgress(*progressWindow_);
    };
    // Example: count 5 and position 7 give a range of 0..5, a value of 5 and the text "5 / 5". A
    // count of 0 falls back to 0..32 and shows a percentage.
    b.onProgress = [this](int position, int count) {
        // Each phase counts its own items: the bar ends full whatever the count.
        const int maximum = count > 0 ? count : kProgressMax;
        progressBar_->setRange(0, maximum);
        progressBar_->setValue(std::clamp(position, 0, maximum));
        progressBar_->setFormat(count > 0 ? QStringLiteral("%v / %m") : QStringLiteral("%p%"));
    };
    // The run goes on to empty the recorder only when this returns true.
    b.confirmEmptying = [this](int held) { return confirmEmptying(held); };
    b.onCancelled = [this] {
        endRun();
        showRecorderList();
        labelStatus_->setText(qj("読み込みを中止しました。ＲＤの予約は変更されていません。"));
    };
    b.onCompleted = [this](const SjisString& text) {
        endRun();
        showRecorderList();
        // A saved file is listed as the target's contents from now on.
        const bool saved = cBoxAction_->currentIndex() == 0;
        if (saved && !targetFile_.empty()) listFile(targetFile_, toFile_, *target_.listFile);
        // A load says what it entered; the box of a save names the file.
        const SjisString done = saved ? text : loadDoneText();
        labelStatus_->setText(fromSjis(done).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        if (!done.empty()) showMessage(MsgKind::Information, done);
    };
    b.onFailed = [this](const SjisString& reported) {
        endRun();
        showRecorderList();
        // Only a load's report is rewritten; a save's report is shown as the procedure gave it.
        const SjisString text =
            cBoxAction_->currentIndex() == 0 ? reported : loadFailedText(reported);
        // The titles a load did not enter stay in view after the box is closed.
        labelStatus_->setText(fromSjis(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        showMessage(MsgKind::Error, text);
    };
}

BackupWindow::~BackupWindow() {
    // The clients go before the model list they copied from.
    backup_.reset();
    shared_.reset();
}

// Builds both pages of one side: page 0 is the recorder page (model, address, login and its
// reservation list), page 1 is the file page (file name, browse button and the file's
// reservations). The widgets are owned by their Qt parents; the returned Side only points at them.
BackupWindow::Side BackupWindow::buildSide(QWidget& group, const char* prefix) {
    Side side{};
    side.pages = new QStackedWidget(&group);
    side.pages->setObjectName(named(prefix, "PCtrl"));
    auto* groupLayout = new QVBoxLayout(&group);
    groupLayout->addWidget(side.pages);

    side.recorderPage = new QWidget(side.pages);
    side.recorderPage->setObjectName(named(prefix, "TabSheetRd"));
    auto* form = new QFormLayout;
    side.cBoxModel = new QComboBox(side.recorderPage);
    side.cBoxModel->setObjectName(named(prefix, "CBoxModel"));
    side.editAddress = new QLineEdit(QString::fromLatin1(kDefaultAddress), side.recorderPage);
    side.editAddress->setObjectName(named(prefix, "EditAddress"));
    side.editUser = new QLineEdit(QStringLiteral("TOSHIBA"), side.recorderPage);
    side.editUser->setObjectName(named(prefix, "EditUser"));
    side.editPassword = new QLineEdit(side.recorderPage);
    side.editPassword->setObjectName(named(prefix, "EditPassword"));
    side.editPassword->setEchoMode(QLineEdit::Password);
    // Each typed character shows as "*", whatever the style's own mask character is.
    side.editPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    side.checkSecurity = new QCheckBox(qj("セキュリティあり"), side.recorderPage);
    side.checkSecurity->setObjectName(named(prefix, "CheckSecurity"));
    form->addRow(qj("機種"), side.cBoxModel);
    form->addRow(qj("アドレス"), side.editAddress);
    form->addRow(QStringLiteral("USER"), side.editUser);
    form->addRow(QStringLiteral("Pasword"), side.editPassword);
    form->addRow(QString(), side.checkSecurity);
    side.listRecorder = new ReservationTableView(side.recorderPage);
    side.listRecorder->setObjectName(named(prefix, "ListRd"));
    auto* recorderLayout = new QVBoxLayout(side.recorderPage);
    recorderLayout->addLayout(form);
    recorderLayout->addWidget(side.listRecorder, 1);

    side.filePage = new QWidget(side.pages);
    side.filePage->setObjectName(named(prefix, "TabSheetFile"));
    auto* choice = new QGroupBox(qj("ＲＤの選択"), side.filePage);
    choice->setObjectName(named(prefix, "GroupFile"));
    side.labelFile = new QLabel(choice);
    side.labelFile->setObjectName(named(prefix, "LabelFile"));
    side.btnBrowse = new QPushButton(qj("参照"), choice);
    side.btnBrowse->setObjectName(named(prefix, "BtnBrowse"));
    auto* choiceLayout = new QHBoxLayout(choice);
    choiceLayout->addWidget(side.labelFile, 1);
    choiceLayout->addWidget(side.btnBrowse);
    auto* contents = new QGroupBox(qj("予約内容"), side.filePage);
    contents->setObjectName(named(prefix, "GroupContents"));
    side.listFile = new ReservationTableView(contents);
    side.listFile->setObjectName(named(prefix, "ListFile"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->addWidget(side.listFile);
    auto* fileLayout = new QVBoxLayout(side.filePage);
    fileLayout->addWidget(choice);
    fileLayout->addWidget(contents, 1);

    side.pages->addWidget(side.recorderPage);
    side.pages->addWidget(side.filePage);
    return side;
}

// formShow runs once, on the first show that the program asked for; shows that come from the
// window system, such as a restore from minimised, are skipped, and shown_ blocks later ones.
void BackupWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    formShow();
}

void BackupWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The window is always allowed to close, and the closed signal tells its owner.
    emit closed();
}

void BackupWindow::formShow() {
    source_.labelFile->clear();
    target_.labelFile->clear();
    {
        // The signal blocker keeps clear, addItem and setCurrentIndex from calling actionChange at
        // each step; actionChange is called once after the block.
        QSignalBlocker block(cBoxAction_);
        cBoxAction_->clear();
        cBoxAction_->addItem(qj("ＲＤの予約情報をファイルに保存"), 0);
        cBoxAction_->addItem(qj("予約情報ファイルをＲＤに新規読み込み"), 1);
        cBoxAction_->addItem(qj("予約情報ファイルをＲＤに追加読み込み"), 2);
        cBoxAction_->setCurrentIndex(0);
    }
    actionChange();
    for (const Side* side : {&source_, &target_}) {
        side->cBoxModel->clear();
        // Each item's data is its index in the model list, which sideRecorder later sends as the
        // model. Without a model list, both combo boxes stay empty at -1, and Execute stays
        // disabled.
        if (const RecorderModels* models = shared().models.get())
            for (int i = 0; i < models->count(); ++i)
                side->cBoxModel->addItem(fromSjis(models->item(i).name), i);
        side->cBoxModel->setCurrentIndex(side->cBoxModel->count() > 0 ? 0 : -1);
        fillFromFirstRecorder(*side);
    }
    securityChange();
    updateExecute();
}

void BackupWindow::fillFromFirstRecorder(const Side& side) {
    // Most users back up the recorder they have set up: start from the first one.
    const Configuration* config = shared().config.get();
    // With no configuration or no recorder set up, the side keeps the default address and user.
    if (!config || config->recorders.count() == 0) return;
    const Recorder& first = config->recorders.item(0);
    // A model index not in the list gives -1 from findData, and the first model stays selected.
    const int model = side.cBoxModel->findData(first.modelIndex);
    if (model >= 0) side.cBoxModel->setCurrentIndex(model);
    QString address = fromSjis(first.host);
    if (first.port != 80) address += QStringLiteral(":%1").arg(first.port);
    side.editAddress->setText(address);
    side.editUser->setText(fromSjis(first.user));
    side.editPassword->setText(fromSjis(first.password));
    side.checkSecurity->setChecked(first.enablePassword != 0);
}

void BackupWindow::actionChange() {
    // An empty action list (-1) is treated as a save. A save reads from the source recorder into
    // the target file; a load reads from the source file into the target recorder.
    bool save = cBoxAction_->currentIndex() <= 0;
    source_.pages->setCurrentWidget(save ? source_.recorderPage : source_.filePage);
    target_.pages->setCurrentWidget(save ? target_.filePage : target_.recorderPage);
    updateExecute();
}

void BackupWindow::updateExecute() {
    // A save needs a source model and a target file. A load needs a target model, a source file
    // and at least one reservation read from it. Execute is never enabled while a run is going on.
    bool enabled;
    if (cBoxAction_->currentIndex() <= 0)
        enabled = source_.cBoxModel->currentIndex() >= 0 && !targetFile_.empty();
    else
        enabled =
            target_.cBoxModel->currentIndex() >= 0 && !sourceFile_.empty() && fromFile_.count() > 0;
    btnExecute_->setEnabled(enabled && !backup_->running());
}

std::unique_ptr<QFileDialog> BackupWindow::buildFileDialog(QWidget* parent, bool save) {
    // A save dialog accepts a new name and asks before overwriting; an open dialog accepts only an
    // existing file. A typed name without a suffix gets ".rdr".
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(qj("ＲＤ予約情報 (*.rdr)"));
    dialog->setDefaultSuffix(QStringLiteral("rdr"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

void BackupWindow::browseSource() {
    auto dialog = buildFileDialog(this, false);
    // The last file's folder, else the program's folder where its other files live.
    dialog->setDirectory(QString::fromStdString(
        (sourceFile_.empty() ? platform_.folder : sourceFile_.parent_path()).string()));
    // Cancelling the dialog leaves the chosen file and lists unchanged.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    chooseSourceFile(dialog->selectedFiles().front().toStdString());
}

void BackupWindow::browseTarget() {
    auto dialog = buildFileDialog(this, true);
    dialog->setDirectory(QString::fromStdString(
        (targetFile_.empty() ? platform_.folder : targetFile_.parent_path()).string()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    // Same as browseSource, but the chosen file is the target.
    chooseTargetFile(dialog->selectedFiles().front().toStdString());
}

void BackupWindow::chooseSourceFile(const std::filesystem::path& file) {
    source_.listFile->clear();
    sourceFile_ = file;
    source_.labelFile->setText(fileName(file));
    labelStatus_->clear();
    // These reservations go into a recorder, perhaps after emptying it: a damaged
    // record refuses the whole file before anything is sent.
    ReservationFileProblem problem;
    // Whatever fromFile_ holds after the checked load is listed, even when the load failed.
    const bool loaded = fromFile_.loadCheckedFile(file, problem);
    listReservations(fromFile_, *source_.listFile);
    std::error_code ec;
    // A file that is empty, or whose size cannot be read, brings no warning.
    const bool empty = std::filesystem::file_size(file, ec) == 0 || ec;
    if (!loaded && !empty) {
        const SjisString name = utf8ToSjis(file.filename().string());
        if (problem.line > 1) {
            const SjisString text = J("予約情報ファイル「") + name + J("」の") +
                                    std::to_string(problem.line) + J("行目が壊れています（") +
                                    problem.reason + J("）。読み込みを中止しました。");
            labelStatus_->setText(fromSjis(text));
            showMessage(MsgKind::Warning, text);
        } else {
            showMessage(MsgKind::Warning,
                        J("予約情報ファイル「") + name + J("」を読み込めませんでした。"));
        }
    }
    updateExecute();
}

void BackupWindow::chooseTargetFile(const std::filesystem::path& file) {
    target_.listFile->clear();
    // The old target contents are dropped first, so a new file name shows an empty list.
    toFile_.clear();
    targetFile_ = file;
    target_.labelFile->setText(fileName(file));
    std::error_code ec;
    // An existing file is listed, so the user sees what a save will replace.
    if (std::filesystem::exists(file, ec)) listFile(file, toFile_, *target_.listFile);
    updateExecute();
}

// Returns true when the file loaded, is empty, or has a size that cannot be read. Only a non-empty
// file that fails to load brings a warning.
bool BackupWindow::listFile(const std::filesystem::path& file, ReservationList& list,
                            ReservationTableView& box) {
    const bool loaded = list.loadFromFile(file);
    listReservations(list, box);
    std::error_code ec;
    if (loaded || std::filesystem::file_size(file, ec) == 0 || ec) return true;
    // Something else than a reservation file: saying only "no reservations" would hide it.
    showMessage(MsgKind::Warning, J("予約情報ファイル「") + utf8ToSjis(file.filename().string()) +
                                      J("」を読み込めませんでした。"));
    return false;
}

void BackupWindow::listReservations(const ReservationList& list, ReservationTableView& box) {
    box.showList(list, qj("予約情報はありません"));
}

// The text names the target's model and trimmed address, how many reservations it holds and how
// many the file will enter. Only Yes agrees; a headless message box answers No.
bool BackupWindow::confirmEmptying(int held) {
    // Emptying a recorder cannot be undone: name it and what it holds.
    const SjisString text =
        toSjis(target_.cBoxModel->currentText()) + J("（") +
        toSjis(target_.editAddress->text().trimmed()) + J("）には予約が") + std::to_string(held) +
        J("件あります。") + "\r\n" + J("これらをすべて削除してから、ファイルの予約") +
        std::to_string(fromFile_.count()) + J("件を登録します。よろしいですか？");
    return platform_.messages.show(MsgKind::Confirmation, text, "Tavimora") == MsgResult::Yes;
}

// Builds the completion text, which says how many were deleted only when the recorder was emptied.
SjisString BackupWindow::loadDoneText() const {
    const SjisString model = backup_->targetClient().model.name;
    const SjisString entered = std::to_string(backup_->enteredCount());
    if (backup_->recorderEmptied())
        return model + J("の予約") + std::to_string(backup_->targetHeld()) +
               J("件を削除し、ファイルの予約") + entered + J("件を登録しました。");
    return model + J("にファイルの予約") + entered + J("件を登録しました。");
}

// Rewrites the procedure's CRLF-separated report line by line. The line equal to loadSummary()
// becomes the Japanese summary, and "not entered:" becomes a Japanese heading. Other lines, such
// as titles, are kept. Example: "S\r\nnot entered:\r\nT" becomes the summary, the heading and "T".
// A trailing CRLF yields a final empty line, so it is kept.
SjisString BackupWindow::loadFailedText(const SjisString& reported) const {
    // The core reports in English what the recorder was left with: said again here.
    const SjisString total = std::to_string(fromFile_.count());
    const SjisString entered = std::to_string(backup_->enteredCount());
    SjisString summary =
        J("ファイルの予約") + total + J("件のうち") + entered + J("件を登録しました。");
    if (backup_->recorderEmptied())
        summary =
            J("ＲＤの予約はすべて削除されました。") + summary + J("ファイルは変更されていません。");
    SjisString text;
    size_t from = 0;
    while (from <= reported.size()) {
        size_t end = reported.find("\r\n", from);
        if (end == SjisString::npos) end = reported.size();
        SjisString line = reported.substr(from, end - from);
        if (line == backup_->loadSummary())
            line = summary;
        else if (line == "not entered:")
            line = J("登録されなかった予約：");
        if (!text.empty()) text += "\r\n";
        text += line;
        // Skipping the two-byte CRLF takes from past the size after the last line, which ends the
        // loop.
        from = end + 2;
    }
    return text;
}

void BackupWindow::showRecorderList() {
    const bool save = cBoxAction_->currentIndex() == 0;
    // The list shown belongs to whichever side was a recorder in this action: the source on a
    // save, the target on a load.
    const RecorderClient& client = save ? backup_->sourceClient() : backup_->targetClient();
    (save ? source_ : target_).listRecorder->showList(client.items, {}, client.isScriptModel());
}

void BackupWindow::splitAddress(const QString& address, SjisString& host, int& port) {
    QString text = address.trimmed();
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    const auto authority = text.indexOf(QLatin1String("://")) + 3;
    auto end = text.indexOf(QLatin1Char('/'), authority);
    if (end < 0) end = text.size();
    QString hostPart = text.left(end);
    port = 80;
    const auto colon = hostPart.lastIndexOf(QLatin1Char(':'));
    // An IPv6 literal has colons of its own.
    if (colon >= authority && colon > hostPart.lastIndexOf(QLatin1Char(']'))) {
        bool ok = false;
        const int value = hostPart.mid(colon + 1).toInt(&ok);
        if (ok && value > 0 && value <= 65535) {
            port = value;
            hostPart.truncate(colon);
        }
    }
    host = toSjis(hostPart);
}

BackupRecorder BackupWindow::sideRecorder(const Side& side) const {
    BackupRecorder recorder;
    recorder.modelIndex =
        side.cBoxModel->currentIndex() >= 0 ? side.cBoxModel->currentData().toInt() : -1;
    splitAddress(side.editAddress->text(), recorder.host, recorder.port);
    // Sent whatever the check box says; the box only sets the record's flag.
    recorder.user = toSjis(side.editUser->text());
    recorder.password = toSjis(side.editPassword->text());
    recorder.enablePassword = side.checkSecurity->isChecked();
    return recorder;
}

void BackupWindow::btnExecuteClick() {
    // This guards against a second start while a run is going on. Both sides are built even when
    // one of them is a file.
    if (!btnExecute_->isEnabled() || backup_->running()) return;
    backup_->setSource(sideRecorder(source_));
    backup_->setTarget(sideRecorder(target_));
    // The action's data is the number given in formShow: 0 for a save, 1 for a new load, 2 for an
    // added load.
    const auto action = static_cast<BackupAction>(cBoxAction_->currentData().toInt());
    progressBar_->setValue(0);
    progressBar_->setVisible(true);
    labelStatus_->clear();
    // When the procedure refuses to start, only the bar is hidden. When it starts, updateExecute
    // sees it running and disables Execute.
    if (!backup_->start(action, targetFile_, fromFile_)) {
        progressBar_->setVisible(false);
        return;
    }
    updateExecute();
}

// Undoes what btnExecuteClick and onMessage set: hides the bar, enables the window, closes the
// progress text and re-checks Execute.
void BackupWindow::endRun() {
    progressBar_->setVisible(false);
    setEnabled(true);
    if (progressWindow_) hideProgress(*progressWindow_);
    updateExecute();
}

void BackupWindow::showMessage(MsgKind kind, const SjisString& text) {
    platform_.messages.show(kind, text, "Tavimora");
}

void BackupWindow::securityChange() {
    // The login fields are enabled only when the side's security box is checked.
    for (const Side* side : {&source_, &target_}) {
        bool secured = side->checkSecurity->isChecked();
        side->editUser->setEnabled(secured);
        side->editPassword->setEnabled(secured);
    }
}
