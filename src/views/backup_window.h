#pragma once
// "予約情報の保存／復元": copies a recorder's reservations into a reservation file, or
// a file's reservations into a recorder. The window gathers the two sides and shows the
// run; TRdRecBackup drives the recorders.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "records/reservation.h"
#include "base/platform.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TProcForm;
class TRdRecBackup;
struct TRdBackupRecorder;
class TSharedObjectsScope;

class TFormRdRecBackup final : public QWidget {
    Q_OBJECT
public:
    // Creation runs the start-up (the model list); throws FileError without "define.ini".
    TFormRdRecBackup(const TPlatform& platform, std::filesystem::path fallbackFolder,
                     QWidget* parent = nullptr);
    ~TFormRdRecBackup() override;
    TFormRdRecBackup(const TFormRdRecBackup&) = delete;
    TFormRdRecBackup& operator=(const TFormRdRecBackup&) = delete;

    // One side of the copy: a recorder page and a file page, tabs hidden.
    struct TSide {
        QStackedWidget* Pages;
        QWidget* RdPage;
        QWidget* FilePage;
        QComboBox* CBoxModel;
        QLineEdit* EditAddress;
        QLineEdit* EditUser;
        QLineEdit* EditPassword;
        QCheckBox* CheckSecurity;
        QListWidget* ListRd;
        QLabel* LabelFile;
        QPushButton* BtnBrowse;
        QListWidget* ListFile;
    };
    // The progress window that ShowProgress / HideProgress drive during a run; main
    // hands it over after creating it.
    void SetProgressForm(TProcForm* form) { procForm_ = form; }
    TProcForm* ProgressForm() const { return procForm_; }

    const TSide& Source() const { return source_; }
    const TSide& Target() const { return target_; }
    QComboBox& CBoxAction() { return *cBoxAction_; }
    QPushButton& BtnExecute() { return *btnExecute_; }
    QProgressBar& ProgressBar() { return *progressBar_; }
    TRdRecBackup& Backup() { return *backup_; }
    const std::filesystem::path& SourceFile() const { return sourceFile_; }
    const std::filesystem::path& TargetFile() const { return targetFile_; }
    const TRdScheduleItems& FromFileItems() const { return fromFile_; }

    // The load dialog (source) or the save dialog (target) of the browse buttons:
    // "ＲＤ予約情報" files, default extension "rdr"; saving asks before overwriting.
    static std::unique_ptr<QFileDialog> BuildFileDialog(QWidget* parent, bool save);
    // What a confirmed dialog leads to. The source file is read into the from-file list;
    // the target file is read (for information) only when it exists.
    void ChooseSourceFile(const std::filesystem::path& file);
    void ChooseTargetFile(const std::filesystem::path& file);
    // "実行": starts the chosen action with both sides as the fields give them.
    void BtnExecuteClick();

    // "http://host:8080/" -> host "http://host" and port 8080 (80 when none is given).
    static void SplitAddress(const QString& address, SjisString& host, int& port);

signals:
    // The window accepted its close: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TSide BuildSide(QWidget& group, const char* prefix);
    void FormShow();
    void ActionChange();
    void SecurityChange();
    void UpdateExecute();
    void BrowseSource();
    void BrowseTarget();
    // Reads `file` into `list` and lists it in `box`; false when the file is there but
    // is no reservation file (a warning has been shown).
    bool ListFile(const std::filesystem::path& file, TRdScheduleItems& list, QListWidget& box);
    TRdBackupRecorder SideRecorder(const TSide& side) const;
    void EndRun();
    void Show(MsgKind kind, const SjisString& text);

    TPlatform platform_;
    std::unique_ptr<TSharedObjectsScope> shared_;
    std::unique_ptr<TRdRecBackup> backup_;
    TRdScheduleItems fromFile_;
    TRdScheduleItems toFile_;
    std::filesystem::path sourceFile_;
    std::filesystem::path targetFile_;
    QComboBox* cBoxAction_;
    TSide source_;
    TSide target_;
    QProgressBar* progressBar_;
    QPushButton* btnExecute_;
    QPointer<TProcForm> procForm_;
    bool shown_ = false;
};
