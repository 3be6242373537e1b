#pragma once
// "設定": the whole configuration after the first run, edited on a working copy that the
// opener takes over only when "設定保存" found it complete.

#include <QDialog>
#include <functional>

#include "guide/channel_discovery.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class BroadcastKinds;
class ChannelSettingsPane;
class Configuration;
class GenreAssignmentPane;
class IMessageBox;
class PresetSettingsPane;
class ProgrammeList;
class Recorder;
class RecorderModels;
class RecorderSettingsPane;
class ReservationList;

// What the window works with besides the copy; everything outlives it.
struct SettingsLinks {
    const RecorderModels& models;
    const BroadcastKinds& kinds;
    ChannelDiscoveryLinks discovery;  // the guide sites, for finding channels again
    IMessageBox& messages;            // the warning when the copy is refused
    const ProgrammeList* guide;       // genre texts to offer; may be null
    // The channel list last read from a recorder like this one; may be empty.
    std::function<const ReservationList*(const Recorder&)> recorderChannels;
    // Runs the settings wizard modally on a configuration; empty: no "設定ウイザード".
    std::function<bool(Configuration& copy)> runWizard;
};

class SettingsWindow final : public QDialog {
    Q_OBJECT
public:
    enum Tab { BasicTab, ChannelTab, RecorderTab, PresetTab, GenreTab };

    SettingsWindow(Configuration& copy, const SettingsLinks& links, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Fills every tab from the copy (what showing the window does).
    void formShow();
    // "設定保存": closes with OK when the copy is complete, otherwise warns and stays.
    void saveClick();
    // "設定ウイザード": the wizard on a copy of the working copy, started without
    // recorders; on OK the working copy takes its result and every tab is filled again.
    void wizardClick();

    QTabWidget& tabs() { return *tabs_; }
    ChannelSettingsPane& channelPane() { return *channels_; }
    RecorderSettingsPane& recorderPane() { return *recorders_; }
    PresetSettingsPane& presetPane() { return *presets_; }
    GenreAssignmentPane& genrePane() { return *genres_; }
    QCheckBox& askPerReservationBox() { return *askPerReservation_; }
    QComboBox& readDaysCombo() { return *readDays_; }
    QCheckBox& debugBox() { return *debug_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildBasicTab();
    void refreshBasic();
    // The first thing that keeps the copy from being saved, with where it is shown.
    bool checkCopy();

    Configuration& copy_;
    SettingsLinks links_;
    QTabWidget* tabs_;
    QCheckBox* askPerReservation_;
    QComboBox* readDays_;
    QRadioButton* beginner_;
    QRadioButton* advanced_;
    QCheckBox* debug_;
    QLabel* restartNote_;
    ChannelSettingsPane* channels_;
    RecorderSettingsPane* recorders_;
    PresetSettingsPane* presets_;
    GenreAssignmentPane* genres_;
    bool shown_ = false;
};

// Runs the window modally over `copy` (which the caller filled from the live
// configuration) with the shared objects' models, kinds, guide sites and guide. True
// when it ended with "設定保存". `runWizard` serves "設定ウイザード" (hidden when empty).
bool runSettingsWindow(Configuration& copy, QWidget* parent,
                       std::function<bool(Configuration& copy)> runWizard = {});
