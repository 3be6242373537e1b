#pragma once
// "予約情報の保存／復元": copies a recorder's reservations into a reservation file, or
// a file's reservations into a recorder. The window gathers the two sides and shows the
// run; BackupProcedure drives the recorders.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "base/platform.h"
#include "records/reservation.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ProgressWindow;
class ReservationTableView;
class BackupProcedure;
struct BackupRecorder;
class SharedObjectsScope;

class BackupWindow final : public QWidget {
    Q_OBJECT
public:
    // Creation runs the start-up (the model list); throws FileError without "define.ini".
    BackupWindow(const Platform& platform, std::filesystem::path fallbackFolder,
                 QWidget* parent = nullptr);
    ~BackupWindow() override;
    BackupWindow(const BackupWindow&) = delete;
    BackupWindow& operator=(const BackupWindow&) = delete;

    // One side of the copy: a recorder page and a file page, tabs hidden.
    struct Side {
        QStackedWidget* pages;
        QWidget* recorderPage;
        QWidget* filePage;
        QComboBox* cBoxModel;
        QLineEdit* editAddress;
        QLineEdit* editUser;
        QLineEdit* editPassword;
        QCheckBox* checkSecurity;
        ReservationTableView* listRecorder;  // what a run read from the recorder
        QLabel* labelFile;
        QPushButton* btnBrowse;
        ReservationTableView* listFile;
    };
    // The progress window that showProgress / hideProgress drive during a run; main
    // hands it over after creating it.
    void setProgressForm(ProgressWindow* form) { progressWindow_ = form; }
    ProgressWindow* progressForm() const { return progressWindow_; }

    const Side& source() const { return source_; }
    const Side& target() const { return target_; }
    QComboBox& cBoxAction() { return *cBoxAction_; }
    QPushButton& btnExecute() { return *btnExecute_; }
    QProgressBar& progressBar() { return *progressBar_; }
    // Below the bar: why a file was refused, what a load did not enter.
    QLabel& labelStatus() { return *labelStatus_; }
    BackupProcedure& backup() { return *backup_; }
    const std::filesystem::path& sourceFile() const { return sourceFile_; }
    const std::filesystem::path& targetFile() const { return targetFile_; }
    const ReservationList& fromFileItems() const { return fromFile_; }

    // The load dialog (source) or the save dialog (target) of the browse buttons:
    // "ＲＤ予約情報" files, default extension "rdr"; saving asks before overwriting.
    static std::unique_ptr<QFileDialog> buildFileDialog(QWidget* parent, bool save);
    // What a confirmed dialog leads to. The source file is read into the from-file list;
    // the target file is read (for information) only when it exists.
    void chooseSourceFile(const std::filesystem::path& file);
    void chooseTargetFile(const std::filesystem::path& file);
    // "実行": starts the chosen action with both sides as the fields give them.
    void btnExecuteClick();

    // "http://host:8080/" -> host "http://host" and port 8080 (80 when none is given).
    static void splitAddress(const QString& address, SjisString& host, int& port);

signals:
    // The window accepted its close: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Side buildSide(QWidget& group, const char* prefix);
    void formShow();
    void actionChange();
    void fillFromFirstRecorder(const Side& side);
    void securityChange();
    void updateExecute();
    void browseSource();
    void browseTarget();
    // Reads `file` into `list` and lists it in `box`; false when the file is there but
    // is no reservation file (a warning has been shown).
    bool listFile(const std::filesystem::path& file, ReservationList& list,
                  ReservationTableView& box);
    // Lists the reservations of `list` in `box`, or the disabled line when there are none.
    static void listReservations(const ReservationList& list, ReservationTableView& box);
    // Load as new: whether to empty the target recorder that holds `held` reservations.
    bool confirmEmptying(int held);
    // What a finished load did, and the core's report of a failed one, in Japanese.
    SjisString loadDoneText() const;
    SjisString loadFailedText(const SjisString& reported) const;
    // The recorder side shows the list the run read last.
    void showRecorderList();
    BackupRecorder sideRecorder(const Side& side) const;
    void endRun();
    void showMessage(MsgKind kind, const SjisString& text);

    Platform platform_;
    std::unique_ptr<SharedObjectsScope> shared_;
    std::unique_ptr<BackupProcedure> backup_;
    ReservationList fromFile_;
    ReservationList toFile_;
    std::filesystem::path sourceFile_;
    std::filesystem::path targetFile_;
    QComboBox* cBoxAction_;
    Side source_;
    Side target_;
    QProgressBar* progressBar_;
    QLabel* labelStatus_;
    QPushButton* btnExecute_;
    QPointer<ProgressWindow> progressWindow_;
    bool shown_ = false;
};
