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
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <system_error>

#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/reservation_summary.h"
#include "backup/backup_procedure.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"

namespace {

// Until a model is chosen the address names a recorder by its usual host name.
constexpr const char* kDefaultAddress = "http://rd-recorder";

// The bar's range: a recorder holds at most 32 reservations.
constexpr int kProgressMax = 32;

QString Named(const char* prefix, const char* name) {
    return QString::fromLatin1(name) + QString::fromLatin1(prefix);
}

QString FileName(const std::filesystem::path& file) {
    return QString::fromStdString(file.filename().string());
}

}  // namespace

TFormRdRecBackup::TFormRdRecBackup(const TPlatform& platform, std::filesystem::path fallbackFolder,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), platform_(platform) {
    setObjectName("FormRdRecBackup");
    setWindowTitle(QJ("予約情報の保存／復元"));
    setFont(FormFont(12));

    auto* actionLabel = new QLabel(QJ("動作を選択"), this);
    actionLabel->setObjectName("LabelAction");
    cBoxAction_ = new QComboBox(this);
    cBoxAction_->setObjectName("CBoxAction");
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(actionLabel);
    actionRow->addWidget(cBoxAction_, 1);

    auto* sourceGroup = new QGroupBox(QJ("コピー元"), this);
    sourceGroup->setObjectName("GroupSource");
    source_ = BuildSide(*sourceGroup, "Source");
    auto* targetGroup = new QGroupBox(QJ("コピー先"), this);
    targetGroup->setObjectName("GroupTarget");
    target_ = BuildSide(*targetGroup, "Target");
    auto* sides = new QHBoxLayout;
    sides->addWidget(sourceGroup);
    sides->addWidget(targetGroup);

    auto* progressGroup = new QGroupBox(QJ("実行状況"), this);
    progressGroup->setObjectName("GroupProgress");
    progressBar_ = new QProgressBar(progressGroup);
    progressBar_->setObjectName("ProgressBar");
    progressBar_->setRange(0, kProgressMax);
    progressBar_->setVisible(false);
    auto* progressLayout = new QVBoxLayout(progressGroup);
    progressLayout->addWidget(progressBar_);
    progressGroup->setMinimumHeight(56);
    btnExecute_ = new QPushButton(QJ("実行"), this);
    btnExecute_->setObjectName("BtnExecute");
    btnExecute_->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progressGroup, 1);
    bottom->addWidget(btnExecute_, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(actionRow);
    layout->addLayout(sides, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    connect(cBoxAction_, &QComboBox::currentIndexChanged, this, &TFormRdRecBackup::ActionChange);
    for (const TSide* side : {&source_, &target_}) {
        connect(side->CheckSecurity, &QCheckBox::toggled, this, &TFormRdRecBackup::SecurityChange);
        QComboBox* models = side->CBoxModel;
        QLineEdit* address = side->EditAddress;
        connect(models, &QComboBox::activated, this, [this, models, address](int index) {
            if (index >= 0) address->setText(QStringLiteral("http://") + models->itemText(index));
            UpdateExecute();
        });
    }
    connect(source_.BtnBrowse, &QPushButton::clicked, this, &TFormRdRecBackup::BrowseSource);
    connect(target_.BtnBrowse, &QPushButton::clicked, this, &TFormRdRecBackup::BrowseTarget);
    connect(btnExecute_, &QPushButton::clicked, this, &TFormRdRecBackup::BtnExecuteClick);

    shared_ = std::make_unique<TSharedObjectsScope>(platform, fallbackFolder);
    backup_ = std::make_unique<TRdRecBackup>(*Shared().RdDefineItems, platform.Dispatcher,
                                             platform.Messages);
    TRdRecBackup& b = *backup_;
    b.OnMessage = [this](const SjisString& text) {
        if (procForm_) ShowProgress(*procForm_, text);
        setEnabled(false);
    };
    b.OnEndMessage = [this] {
        setEnabled(true);
        if (procForm_) HideProgress(*procForm_);
    };
    b.OnProgress = [this](int position, int) {
        progressBar_->setValue(std::clamp(position, 0, kProgressMax));
    };
    b.OnCompleted = [this](const SjisString& text) {
        EndRun();
        // A saved file is listed as the target's contents from now on.
        if (cBoxAction_->currentIndex() == 0 && !targetFile_.empty())
            ListFile(targetFile_, toFile_, *target_.ListFile);
        if (!text.empty()) Show(MsgKind::Information, text);
    };
    b.OnFailed = [this](const SjisString& text) {
        EndRun();
        Show(MsgKind::Error, text);
    };
}

TFormRdRecBackup::~TFormRdRecBackup() {
    // The clients go before the model list they copied from.
    backup_.reset();
    shared_.reset();
}

TFormRdRecBackup::TSide TFormRdRecBackup::BuildSide(QWidget& group, const char* prefix) {
    TSide side{};
    side.Pages = new QStackedWidget(&group);
    side.Pages->setObjectName(Named(prefix, "PCtrl"));
    auto* groupLayout = new QVBoxLayout(&group);
    groupLayout->addWidget(side.Pages);

    side.RdPage = new QWidget(side.Pages);
    side.RdPage->setObjectName(Named(prefix, "TabSheetRd"));
    auto* form = new QFormLayout;
    side.CBoxModel = new QComboBox(side.RdPage);
    side.CBoxModel->setObjectName(Named(prefix, "CBoxModel"));
    side.EditAddress = new QLineEdit(QString::fromLatin1(kDefaultAddress), side.RdPage);
    side.EditAddress->setObjectName(Named(prefix, "EditAddress"));
    side.EditUser = new QLineEdit(QStringLiteral("TOSHIBA"), side.RdPage);
    side.EditUser->setObjectName(Named(prefix, "EditUser"));
    side.EditPassword = new QLineEdit(side.RdPage);
    side.EditPassword->setObjectName(Named(prefix, "EditPassword"));
    side.EditPassword->setEchoMode(QLineEdit::Password);
    side.CheckSecurity = new QCheckBox(QJ("セキュリティあり"), side.RdPage);
    side.CheckSecurity->setObjectName(Named(prefix, "CheckSecurity"));
    form->addRow(QJ("機種"), side.CBoxModel);
    form->addRow(QJ("アドレス"), side.EditAddress);
    form->addRow(QStringLiteral("USER"), side.EditUser);
    form->addRow(QStringLiteral("Pasword"), side.EditPassword);
    form->addRow(QString(), side.CheckSecurity);
    side.ListRd = new QListWidget(side.RdPage);
    side.ListRd->setObjectName(Named(prefix, "ListRd"));
    auto* rdLayout = new QVBoxLayout(side.RdPage);
    rdLayout->addLayout(form);
    rdLayout->addWidget(side.ListRd, 1);

    side.FilePage = new QWidget(side.Pages);
    side.FilePage->setObjectName(Named(prefix, "TabSheetFile"));
    auto* choice = new QGroupBox(QJ("ＲＤの選択"), side.FilePage);
    choice->setObjectName(Named(prefix, "GroupFile"));
    side.LabelFile = new QLabel(choice);
    side.LabelFile->setObjectName(Named(prefix, "LabelFile"));
    side.BtnBrowse = new QPushButton(QJ("参照"), choice);
    side.BtnBrowse->setObjectName(Named(prefix, "BtnBrowse"));
    auto* choiceLayout = new QHBoxLayout(choice);
    choiceLayout->addWidget(side.LabelFile, 1);
    choiceLayout->addWidget(side.BtnBrowse);
    auto* contents = new QGroupBox(QJ("予約内容"), side.FilePage);
    contents->setObjectName(Named(prefix, "GroupContents"));
    side.ListFile = new QListWidget(contents);
    side.ListFile->setObjectName(Named(prefix, "ListFile"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->addWidget(side.ListFile);
    auto* fileLayout = new QVBoxLayout(side.FilePage);
    fileLayout->addWidget(choice);
    fileLayout->addWidget(contents, 1);

    side.Pages->addWidget(side.RdPage);
    side.Pages->addWidget(side.FilePage);
    return side;
}

void TFormRdRecBackup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TFormRdRecBackup::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}

void TFormRdRecBackup::FormShow() {
    source_.LabelFile->clear();
    target_.LabelFile->clear();
    {
        QSignalBlocker block(cBoxAction_);
        cBoxAction_->clear();
        cBoxAction_->addItem(QJ("ＲＤの予約情報をファイルに保存"), 0);
        cBoxAction_->addItem(QJ("予約情報ファイルをＲＤに新規読み込み"), 1);
        cBoxAction_->addItem(QJ("予約情報ファイルをＲＤに追加読み込み"), 2);
        cBoxAction_->setCurrentIndex(0);
    }
    ActionChange();
    for (const TSide* side : {&source_, &target_}) {
        side->CBoxModel->clear();
        if (const TRdDefineItems* models = Shared().RdDefineItems.get())
            for (int i = 0; i < models->Count(); ++i)
                side->CBoxModel->addItem(FromSjis(models->Item(i).Name), i);
        side->CBoxModel->setCurrentIndex(side->CBoxModel->count() > 0 ? 0 : -1);
    }
    SecurityChange();
    UpdateExecute();
}

void TFormRdRecBackup::ActionChange() {
    bool save = cBoxAction_->currentIndex() <= 0;
    source_.Pages->setCurrentWidget(save ? source_.RdPage : source_.FilePage);
    target_.Pages->setCurrentWidget(save ? target_.FilePage : target_.RdPage);
    UpdateExecute();
}

void TFormRdRecBackup::UpdateExecute() {
    bool enabled;
    if (cBoxAction_->currentIndex() <= 0)
        enabled = source_.CBoxModel->currentIndex() >= 0 && !targetFile_.empty();
    else
        enabled =
            target_.CBoxModel->currentIndex() >= 0 && !sourceFile_.empty() && fromFile_.Count() > 0;
    btnExecute_->setEnabled(enabled && !backup_->Running());
}

std::unique_ptr<QFileDialog> TFormRdRecBackup::BuildFileDialog(QWidget* parent, bool save) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QJ("ＲＤ予約情報 (*.rdr)"));
    dialog->setDefaultSuffix(QStringLiteral("rdr"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

void TFormRdRecBackup::BrowseSource() {
    auto dialog = BuildFileDialog(this, false);
    // The last file's folder, else the program's folder where its other files live.
    dialog->setDirectory(QString::fromStdString(
        (sourceFile_.empty() ? platform_.Folder : sourceFile_.parent_path()).string()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    ChooseSourceFile(dialog->selectedFiles().front().toStdString());
}

void TFormRdRecBackup::BrowseTarget() {
    auto dialog = BuildFileDialog(this, true);
    dialog->setDirectory(QString::fromStdString(
        (targetFile_.empty() ? platform_.Folder : targetFile_.parent_path()).string()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    ChooseTargetFile(dialog->selectedFiles().front().toStdString());
}

void TFormRdRecBackup::ChooseSourceFile(const std::filesystem::path& file) {
    source_.ListFile->clear();
    sourceFile_ = file;
    source_.LabelFile->setText(FileName(file));
    ListFile(file, fromFile_, *source_.ListFile);
    UpdateExecute();
}

void TFormRdRecBackup::ChooseTargetFile(const std::filesystem::path& file) {
    target_.ListFile->clear();
    toFile_.Clear();
    targetFile_ = file;
    target_.LabelFile->setText(FileName(file));
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) ListFile(file, toFile_, *target_.ListFile);
    UpdateExecute();
}

bool TFormRdRecBackup::ListFile(const std::filesystem::path& file, TRdScheduleItems& list,
                                QListWidget& box) {
    box.clear();
    const bool loaded = list.LoadFromFile(file);
    for (int i = 0; i < list.Count(); ++i) box.addItem(FromSjis(ReservationLine(list.Items(i))));
    if (list.Count() == 0) {
        auto* none = new QListWidgetItem(QJ("予約情報はありません"), &box);
        none->setFlags(Qt::NoItemFlags);
    }
    std::error_code ec;
    if (loaded || std::filesystem::file_size(file, ec) == 0 || ec) return true;
    // Something else than a reservation file: saying only "no reservations" would hide it.
    Show(MsgKind::Warning, J("予約情報ファイル「") + Utf8ToSjis(file.filename().string()) +
                               J("」を読み込めませんでした。"));
    return false;
}

void TFormRdRecBackup::SplitAddress(const QString& address, SjisString& host, int& port) {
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
    host = ToSjis(hostPart);
}

TRdBackupRecorder TFormRdRecBackup::SideRecorder(const TSide& side) const {
    TRdBackupRecorder recorder;
    recorder.ModelIndex =
        side.CBoxModel->currentIndex() >= 0 ? side.CBoxModel->currentData().toInt() : -1;
    SplitAddress(side.EditAddress->text(), recorder.Host, recorder.Port);
    // Sent whatever the check box says; the box only sets the record's flag.
    recorder.User = ToSjis(side.EditUser->text());
    recorder.Password = ToSjis(side.EditPassword->text());
    recorder.EnablePassword = side.CheckSecurity->isChecked();
    return recorder;
}

void TFormRdRecBackup::BtnExecuteClick() {
    if (!btnExecute_->isEnabled() || backup_->Running()) return;
    backup_->SetSource(SideRecorder(source_));
    backup_->SetTarget(SideRecorder(target_));
    const auto action = static_cast<TRdBackupAction>(cBoxAction_->currentData().toInt());
    progressBar_->setValue(0);
    progressBar_->setVisible(true);
    if (!backup_->Start(action, targetFile_, fromFile_)) {
        progressBar_->setVisible(false);
        return;
    }
    UpdateExecute();
}

void TFormRdRecBackup::EndRun() {
    progressBar_->setVisible(false);
    setEnabled(true);
    if (procForm_) HideProgress(*procForm_);
    UpdateExecute();
}

void TFormRdRecBackup::Show(MsgKind kind, const SjisString& text) {
    platform_.Messages.Show(kind, text, "Tavimora");
}

void TFormRdRecBackup::SecurityChange() {
    for (const TSide* side : {&source_, &target_}) {
        bool secured = side->CheckSecurity->isChecked();
        side->EditUser->setEnabled(secured);
        side->EditPassword->setEnabled(secured);
    }
}
