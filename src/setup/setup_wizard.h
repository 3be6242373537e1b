#pragma once
// The settings wizard "設定ウイザード": leads a new user through the least that makes
// the program useful, on a copy of the configuration the caller takes over only when
// the wizard ends with "設定終了". Its pages: the kinds of broadcast received, the guide
// area and the channels (both read from the guide sites while the window stays live),
// whether a recorder is used, the recorder's model, name, address, port and login, and
// which recorder channel or input carries each chosen channel (after the recorder's own
// channel list has been read).

#include <QDialog>
#include <memory>
#include <utility>
#include <vector>

#include "base/platform.h"
#include "base/text_encoding.h"

class AreaDiscovery;
class BroadcastKinds;
class ChannelAssignmentPanel;
class ChannelDiscovery;
class ChannelTable;
class Configuration;
class FieldDateTime;
class PageSwitcher;
class Recorder;
class RecorderClient;
class ReservationList;
struct GuideSiteAddresses;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// What the wizard works with besides the copy; everything outlives it.
struct SetupWizardLinks {
    IDispatcher& dispatcher;          // HTTP results on the UI thread
    IMessageBox& messages;            // the recorder client's own warning
    const FieldDateTime& now;         // dates in the guide sites' queries
    const GuideSiteAddresses& sites;  // the guide sites
    const BroadcastKinds& kinds;      // the broadcast-kind check list
};

// A recorder address as typed: "192.168.0.10", "http://rd", "rd:8080". The scheme is
// optional (http when none); a port after the host goes to the port field; blanks
// around it are dropped. Blanks inside, a path, other schemes or no host are refused
// with a message.
struct RecorderAddress {
    bool ok = false;
    SjisString host;  // "http://192.168.0.10"
    int port = 0;     // the port written with the host; 0: none
    SjisString error;
};
RecorderAddress parseRecorderAddress(const SjisString& text);

// A port as typed: not a number stores 80; a number outside 1..65535 is refused.
struct RecorderPort {
    bool ok = false;
    int port = 80;
    SjisString error;
};
RecorderPort parseRecorderPort(const SjisString& text);

class SetupWizard final : public QDialog {
    Q_OBJECT
public:
    // Pages of the wizard, of its channel-selection part, of the recorder-definition
    // part and of the recorder-channel part, in order.
    enum Page { Start, TvCh, RdUsed, RdUseGet, RdDef, RdCh, Stop };

    SetupWizard(Configuration& copy, const SetupWizardLinks& links, QWidget* parent = nullptr);
    ~SetupWizard() override;
    SetupWizard(const SetupWizard&) = delete;
    SetupWizard& operator=(const SetupWizard&) = delete;

    // What "次へ >>" and "<< 戻る" do: on the pages with parts of their own, that part's
    // page flow; on the others the wizard's.
    void next();
    void back();

    // Object names of the current page of the wizard and of the part it shows.
    QString pageName() const;
    QString partPageName() const;
    // The recorder the wizard added to the copy; null while none is used.
    Recorder* recorder() const { return recorder_; }

private:
    void buildPages();
    QWidget* buildChannelPart();
    QWidget* buildRecorderPart();
    QWidget* buildRecorderChannelPart();
    void setButtons(bool next, bool back);

    void wizardPageEntered(int index);
    void channelPageEntered(const QString& name);
    void recorderPageEntered(const QString& name);
    void recorderChannelPageEntered(const QString& name);

    void startAreaDiscovery();
    void areasRead();
    void areaFailed();
    void areaCodeEdited();
    void startChannelDiscovery();
    void channelDiscoveryEnded(ChannelDiscovery& sender, bool ok);
    void skipChannelDiscovery();
    void fillChannelList();
    void updateChannelNext();
    void startRecorderRead();
    void recorderReadEnded(bool ok);
    void updateHost();
    void updatePort();
    void updateLogin();
    void storeRecorderPage();
    void bindPanel(ChannelAssignmentPanel& panel, int kind);
    bool hasVisible(int kind, bool withoutBsAnalog = false) const;

    Configuration& copy_;
    SetupWizardLinks links_;
    Recorder* recorder_ = nullptr;
    // Runs of the discoveries and of the recorder read: a result of an earlier run that
    // comes in late is dropped.
    unsigned serial_ = 0;

    QStackedWidget* pages_;
    PageSwitcher* switcher_;
    QStackedWidget* channelPages_;
    PageSwitcher* channelSwitcher_;
    QStackedWidget* recorderPages_;
    PageSwitcher* recorderSwitcher_;
    QStackedWidget* recorderChannelPages_;
    PageSwitcher* recorderChannelSwitcher_;
    QPushButton* btnBack_;
    QPushButton* btnNext_;
    QPushButton* btnFinish_;
    QPushButton* btnCancel_;

    // Channel selection.
    QListWidget* listKinds_;
    QLabel* labelAreaStatus_;
    QPushButton* btnAreaRetry_;
    QPushButton* btnAreaSkip_;
    QListWidget* listAreas_;
    QLineEdit* editAreaCode_;
    QPlainTextEdit* memoProgress_;
    QLabel* labelChannelStatus_;
    QPushButton* btnChannelRetry_;
    QPushButton* btnChannelSkip_;
    QComboBox* comboGenre_;
    QListWidget* listChannels_;
    std::unique_ptr<AreaDiscovery> areaDiscovery_;
    std::vector<std::pair<SjisString, SjisString>> areas_;  // name, code
    std::vector<std::unique_ptr<ChannelDiscovery>> discoveries_;
    int discoveriesPending_ = 0;
    std::unique_ptr<ChannelTable> asideChannels_;

    // Recorder.
    QRadioButton* radioRdYes_;
    QRadioButton* radioRdNo_;
    QListWidget* listModels_;
    QLineEdit* editName_;
    QLineEdit* editHost_;
    QLabel* labelHostError_;
    QLineEdit* editPort_;
    QLabel* labelPortError_;
    QRadioButton* radioIdYes_;
    QRadioButton* radioIdNo_;
    QLineEdit* editUser_;
    QLineEdit* editPassword_;

    // Recorder channels.
    QLabel* labelRdStatus_;
    QPushButton* btnRdRetry_;
    ChannelAssignmentPanel* panelTv_;
    ChannelAssignmentPanel* panelCsAnalog_;
    ChannelAssignmentPanel* panelCsDigital_;
    ChannelAssignmentPanel* panelBsDigital_;
    std::unique_ptr<RecorderClient> recorderClient_;
    std::unique_ptr<ReservationList> recorderList_;  // the channel list read
    bool recorderRead_ = false;
};

// The links over the shared objects: the guide sites of the reading driver, the
// application clock, the broadcast kinds, the platform's dispatcher and message box.
SetupWizardLinks sharedWizardLinks(const Platform& platform);
// The wizard on those links, modally; true when it ended with "設定終了".
bool runSetupWizard(Configuration& copy, const Platform& platform, QWidget* parent);
