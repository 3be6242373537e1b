/*
 * Builds the backup window's widgets in code: an action list, a source and a target group that
 * each stack a recorder page over a file page, and a progress area with the execute button. The
 * chosen action decides which page each side shows, each side's security check box enables its
 * user and password fields, and choosing a model fills that side's address. The action entries and
 * the model lists are filled once, on the first show. Closing the window reports Closed.
 */
#include "backup/ui/form_rd_rec_backup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include <string>

#include "app/qt_text.h"
#include "store/rd_define.h"
#include "store/shared_objects.h"

namespace {

// Until a model is chosen the address names a recorder by its usual host name.
constexpr const char* kDefaultAddress = "http://rd-recorder";

// Object names put the fixed name first and the side's prefix after it, so "CBoxModel" on the
// source side becomes "CBoxModelSource".
QString Named(const char* prefix, const char* name) {
    return QString::fromLatin1(name) + QString::fromLatin1(prefix);
}

}  // namespace

TFormRdRecBackup::TFormRdRecBackup(const TPlatform& platform, std::filesystem::path fallbackFolder,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window) {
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
    // Both sides get the same widgets, and only the prefix in their object names tells them apart.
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
    progressBar_->setRange(0, 32);
    progressBar_->setVisible(false);
    auto* progressLayout = new QVBoxLayout(progressGroup);
    progressLayout->addWidget(progressBar_);
    progressGroup->setMinimumHeight(56);
    btnExecute_ = new QPushButton(QJ("実行"), this);
    btnExecute_->setObjectName("BtnExecute");
    // Execution and file choice join with the recorder operations.
    btnExecute_->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progressGroup, 1);
    bottom->addWidget(btnExecute_, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(actionRow);
    layout->addLayout(sides, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    // ActionChange takes no index: it reads the combo itself, so the signal's argument is dropped.
    connect(cBoxAction_, &QComboBox::currentIndexChanged, this, &TFormRdRecBackup::ActionChange);
    for (const TSide* side : {&source_, &target_}) {
        connect(side->CheckSecurity, &QCheckBox::toggled, this, &TFormRdRecBackup::SecurityChange);
        QComboBox* models = side->CBoxModel;
        QLineEdit* address = side->EditAddress;
        connect(models, &QComboBox::activated, this, [models, address](int index) {
            if (index >= 0) address->setText(QStringLiteral("http://") + models->itemText(index));
        });
    }

    // Created after the widgets are built. FormShow reads the model lists only on the first show,
    // after this scope exists.
    shared_ = std::make_unique<TSharedObjectsScope>(platform, fallbackFolder);
}

// Releases the shared objects in the destructor body, before the base QWidget deletes the child
// widgets.
TFormRdRecBackup::~TFormRdRecBackup() { shared_.reset(); }

TFormRdRecBackup::TSide TFormRdRecBackup::BuildSide(QWidget& group, const char* prefix) {
    // Value-initialized so every pointer starts null. Each is set below, and the returned copy
    // holds pointers to widgets the group owns through Qt's parent chain.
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

    // RdPage is page 0 and FilePage page 1 of the stack. ActionChange picks between them by
    // widget, not by index.
    side.Pages->addWidget(side.RdPage);
    side.Pages->addWidget(side.FilePage);
    return side;
}

void TFormRdRecBackup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // Only the first show the program causes fills the lists, so later shows keep the user's
    // choices.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TFormRdRecBackup::closeEvent(QCloseEvent* event) {
    // The close is accepted unconditionally, and the receiver of Closed ends the program.
    event->accept();
    emit Closed();
}

void TFormRdRecBackup::FormShow() {
    source_.LabelFile->clear();
    target_.LabelFile->clear();
    {
        // Blocking signals keeps clear and addItem from calling ActionChange for every change. The
        // single call below applies the final index.
        QSignalBlocker block(cBoxAction_);
        cBoxAction_->clear();
        // Each entry's data is its action number 0 to 2 (save, load as new, load in addition), in
        // the list's order.
        cBoxAction_->addItem(QJ("ＲＤの予約情報をファイルに保存"), 0);
        cBoxAction_->addItem(QJ("予約情報ファイルをＲＤに新規読み込み"), 1);
        cBoxAction_->addItem(QJ("予約情報ファイルをＲＤに追加読み込み"), 2);
        cBoxAction_->setCurrentIndex(0);
    }
    ActionChange();
    for (const TSide* side : {&source_, &target_}) {
        side->CBoxModel->clear();
        // Without a model list the combo stays empty and its index is -1. Otherwise each model's
        // name is shown, with its position in the list as item data.
        if (const TRdDefineItems* models = Shared().RdDefineItems.get())
            for (int i = 0; i < models->Count(); ++i)
                side->CBoxModel->addItem(FromSjis(models->Item(i).Name), i);
        side->CBoxModel->setCurrentIndex(side->CBoxModel->count() > 0 ? 0 : -1);
    }
    SecurityChange();
}

void TFormRdRecBackup::ActionChange() {
    // An index of -1, as on an empty list, counts as saving.
    bool save = cBoxAction_->currentIndex() <= 0;
    // Saving reads from a recorder into a file, so the source shows its recorder page and the
    // target its file page. Both loads show the reverse.
    source_.Pages->setCurrentWidget(save ? source_.RdPage : source_.FilePage);
    target_.Pages->setCurrentWidget(save ? target_.FilePage : target_.RdPage);
}

void TFormRdRecBackup::SecurityChange() {
    for (const TSide* side : {&source_, &target_}) {
        // Each side follows its own check box. Unchecked, its user and password fields are
        // disabled but keep their text.
        bool secured = side->CheckSecurity->isChecked();
        side->EditUser->setEnabled(secured);
        side->EditPassword->setEnabled(secured);
    }
}
