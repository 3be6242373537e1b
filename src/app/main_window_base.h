#pragma once
// What both main windows share: the shared objects for the window's life, the
// start-page strip, the window layout, the link to the progress window, the job
// runners' start, stop and events, guide reading, and a signal when the window has
// closed (which ends the program).

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/window_layout.h"
#include "base/broadcast.h"
#include "base/field_date_time.h"
#include "base/platform.h"

class Configuration;
class QLabel;
class QTextBrowser;
class Programme;
class Reservation;
class ProgressWindow;
class ReservationDialog;
class SharedObjectsScope;

class MainWindowBase : public QMainWindow {
    Q_OBJECT
public:
    ~MainWindowBase() override;
    MainWindowBase(const MainWindowBase&) = delete;
    MainWindowBase& operator=(const MainWindowBase&) = delete;

    // The progress window exists only after the main window; main hands it over
    // before the window is shown.
    void setProgressForm(ProgressWindow* form);
    ProgressWindow* progressForm() const;

    // The reservation dialog shared by the main windows; main makes it after the window.
    void setReservationDialog(ReservationDialog* dialog);
    ReservationDialog* reservationDialog() const;

    // Reserves a guide programme on recorder `recorderIndex`: the reservation is made from
    // the programme with its linked preset and the recorder's channel; the dialog asks
    // the user first when the configuration says so or the channel is unknown (and may
    // change the recorder). False when nothing was handed to a recorder; true when the
    // recorder took it or will once it has finished the job it is busy with.
    bool reserveProgramme(const Programme& programme, int recorderIndex);

    const std::filesystem::path& folder() const { return platform_.folder; }
    const std::filesystem::path& fallbackFolder() const { return fallbackFolder_; }
    const Platform& platform() const { return platform_; }
    // "config.ini" did not exist when the window was created.
    bool firstRun() const { return firstRun_; }

    QWidget& panelWeb() { return *panelWeb_; }
    QTextBrowser& startPageBrowser() { return *webBrowser1_; }

    // Runs a settings dialog modally on `copy` (the wizard, or the settings window in
    // edit mode) and tells whether it ended with OK. Empty: the program's dialogs.
    using SettingsDialogRunner =
        std::function<bool(Configuration& copy, bool editMode, QWidget* parent)>;
    // For the whole process. On the offscreen platform nobody could answer a first-start
    // wizard: there a first start keeps the defaults unless a runner answers for it.
    static void setSettingsDialogRunner(SettingsDialogRunner runner);
    // A run nobody attends (a screenshot run) has no first-start wizard either.
    static void setUnattended(bool unattended);

    // The settings on a copy of the live configuration, in the wizard or (editMode) the
    // settings window. OK: the copy's sections go into the settings store, `changes` gets
    // the change mask, the live configuration takes the copy over and "config.ini" is
    // saved at once; true. Any other end changes nothing; false.
    bool openSettings(unsigned char& changes, bool editMode);
    // "環境オプション" / "設定": the settings window, then what its changes call for.
    void editSettings();
    // The wizard of a first start was cancelled: the window has closed in its creation
    // and the program ends without showing it.
    bool firstStartCancelled() const { return firstStartCancelled_; }

    // What accepted settings lead to (OpenSettings returned true with `changes`, the
    // change mask): a new channel table restarts guide reading; the job runners are
    // rebuilt from the recorder list and restarted whatever changed.
    virtual void settingsAccepted(unsigned char changes) = 0;

signals:
    // The window accepted its close: the program ends.
    void closed();

protected:
    MainWindowBase(const Platform& platform, std::filesystem::path fallbackFolder, LayoutKeys keys,
                   int panelWebHeight, QWidget* parent);

    // Creation: the shared objects; first-run state. Throws what the start-up throws.
    void startShared();
    // First start ("config.ini" missing at creation): the wizard. Accepted, "config.ini"
    // has been written. Cancelled, nothing but the window layout is kept and the window
    // closes. Skipped headless without a dialog runner: the defaults stand.
    enum class FirstStart { Skipped, Accepted, Cancelled };
    FirstStart runFirstStart();
    // Destruction: frees the shared objects. Call after the views are gone.
    void freeShared();

    // Rewrites "default.htm" (with the engine image when given). A start page that
    // cannot be read or written leaves the strip empty rather than stopping the program.
    void refreshStartPage(const std::optional<SjisString>& imageSource = std::nullopt);
    // Shows "default.htm" in the strip, which is visible only with "VisibleCM" set.
    void showStartPage();

    // Layout of the window and (for a window with a list) its columns.
    bool restoreLayout(std::vector<ColumnLayout>* columns);
    void storeLayout(const std::vector<ColumnLayout>* columns);

    // Job runners. Creation hooks their events (to recorderListChanged / RdDetailChanged);
    // showing links the progress window, rebuilds them from the recorder list and starts
    // them; destruction stops them and unhooks everything before the views go.
    void hookRunners();
    void startRunners();
    void stopRunners();
    // A recorder's reservation list has been read.
    virtual void recorderListChanged(int recorderIndex) = 0;
    // The detail of a reservation asked for a change has been read: the dialog edits a
    // copy of it and, on OK, the recorder's runner changes it.
    void changeReservation(int recorderIndex, int itemIndex);

    // Guide reading: on at the first show; restarted from today with an empty cache
    // after the channel table changed.
    void switchGuideReadingOn();
    void restartGuideReading();
    // `label` shows "番組数: N" and follows the guide cache from now on.
    void followProgrammeCount(QLabel& label);

    // Handlers of the concrete window.
    virtual void formShow() = 0;
    virtual void formClose() = 0;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QWidget* panelWeb_;
    QTextBrowser* webBrowser1_;

private:
    Platform platform_;
    std::filesystem::path fallbackFolder_;
    LayoutKeys keys_;
    std::unique_ptr<SharedObjectsScope> shared_;
    void updateProgrammeCount();

    // Hands a new reservation (itemIndex -1) or a change of the listed reservation to the
    // recorder's runner; a recorder busy with another job is asked again a little later.
    void handOver(int recorderIndex, int itemIndex, std::shared_ptr<const Reservation> listed,
                  std::shared_ptr<Reservation> reservation, int triesLeft);
    // A job that could not be handed over is told, so that an edit is not lost without a
    // word.
    void tellRefused(bool entry);
    void prepareDialog(int mode, const Reservation& reservation, int recorderIndex);

    QPointer<ProgressWindow> progressWindow_;
    QPointer<ReservationDialog> reservationDialog_;
    QPointer<QLabel> programmeCount_;
    // The cache announces each programme added and its clearing; the label follows
    // them at most a few times a second.
    ProgrammeReceiver programmeAdded_;
    ProgrammeReceiver programmesCleared_;
    bool countPending_ = false;
    bool firstRun_ = false;
    bool firstStartCancelled_ = false;
    bool shown_ = false;
};
