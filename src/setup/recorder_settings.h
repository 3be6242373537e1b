#pragma once
// "RDの設定": the list of recorders and, for the selected one, its name, model, address,
// port, login and reservation mark ("基本設定") and its channel assignments
// ("チャンネル設定"); and "画質・音質設定": the named recording presets with their genre
// links. Both work on the settings window's working copy of the configuration.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "setup/setup_wizard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class ChannelAssignmentPanel;
class ColourCombo;
class Configuration;
class Recorder;
class RecorderModel;
class RecorderModels;
class RecordingPresets;
class ReservationEditor;
class Reservation;
class ReservationList;

// An address as typed, with the wizard's rules (scheme optional, a ":port" taken out,
// no path) and blanks of any width refused.
RecorderAddress tidyRecorderAddress(const QString& text);
// What keeps a recorder from being saved (empty name, bad address, port outside
// 1..65535), or an empty text.
QString recorderProblem(const Recorder& recorder);

// The selected recorder's fields. Each edit writes back when the field is left; the
// model, colour and security box at once.
class RecorderEntryPane final : public QWidget {
    Q_OBJECT
public:
    RecorderEntryPane(const RecorderModels& models, QWidget* parent = nullptr);

    // Shows `recorder` (null: nothing, disabled).
    void load(Recorder* recorder);
    // Writes the text fields back into the recorder (as leaving them would).
    void commit();
    // Moves to the field named by a problem and selects its text; an address problem
    // is also written under the address.
    void focusProblem(const Recorder& recorder, const QString& problem);

    QTabWidget& pages() { return *pages_; }
    QWidget& channelPage() { return *channelPage_; }
    QLineEdit& nameEdit() { return *name_; }
    QComboBox& modelCombo() { return *model_; }
    QLineEdit& hostEdit() { return *host_; }
    QLineEdit& portEdit() { return *port_; }
    QCheckBox& securityBox() { return *security_; }
    QLineEdit& userEdit() { return *user_; }
    QLineEdit& passwordEdit() { return *password_; }
    QComboBox& markCombo() { return *mark_; }
    ColourCombo& colourCombo() { return *colour_; }
    QLabel& hostNote() { return *hostNote_; }

signals:
    // The name changed (the list shows it).
    void nameChanged();
    // The model changed (the channel assignments depend on it).
    void modelChanged();

private:
    void fillModels();
    void hostLeft();
    void showSecurity();

    const RecorderModels& models_;
    Recorder* recorder_ = nullptr;
    QTabWidget* pages_;
    QWidget* channelPage_;
    QLineEdit* name_;
    QComboBox* model_;
    QLineEdit* host_;
    QLabel* hostNote_;
    QLineEdit* port_;
    QCheckBox* security_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* mark_;
    ColourCombo* colour_;
};

class RecorderSettingsPane final : public QWidget {
    Q_OBJECT
public:
    // The channel list last read from a recorder (null when it was never read).
    using ChannelSource = std::function<const ReservationList*(const Recorder&)>;

    RecorderSettingsPane(const RecorderModels& models, QWidget* parent = nullptr);
    // Where script-page models take their recorder channels from.
    void setChannelSource(ChannelSource source) { channelSource_ = std::move(source); }

    // Works on `config` from now on: the list from its recorders, keeping the selection
    // when still in range (else the first), the selected recorder loaded.
    void refresh(Configuration& config);
    // The channel table changed: the selected recorder's assignments list the channels
    // shown now (a channel newly shown gains a line; a hidden one keeps its line until the
    // recorder is loaded again).
    void channelsChanged();
    // The channel table is being found again: no recorder's lines follow it, and no
    // assignments are shown, until channelsChanged.
    void channelsCleared();
    void commit() { entry_->commit(); }

    int selected() const { return selected_; }
    void select(int index);
    QListWidget& nameList() { return *list_; }
    RecorderEntryPane& entry() { return *entry_; }
    ChannelAssignmentPanel& assignments() { return *assignments_; }
    // Says so when a script-page recorder's channels could not be read.
    QLabel& channelNote() { return *channelNote_; }

    // "▲", "▼", "追加", "削除".
    void moveUp();
    void moveDown();
    void addRecorder();
    void deleteRecorder();

signals:
    // The selected recorder was loaded (its channel page wants rebuilding).
    void recorderLoaded(Recorder* recorder, int index);

private:
    void fillList();
    void loadSelected();
    Recorder* current();
    void bindAssignments(Recorder* recorder);

    Configuration* config_ = nullptr;
    ChannelSource channelSource_;
    int selected_ = -1;
    bool channelsPending_ = false;
    QListWidget* list_;
    RecorderEntryPane* entry_;
    ChannelAssignmentPanel* assignments_;
    QLabel* channelNote_;
};

// "画質・音質設定": the named recording presets, each with the genre it is linked to,
// whether it applies by itself, and the programme attributes it asks for.
class PresetSettingsPane final : public QWidget {
    Q_OBJECT
public:
    explicit PresetSettingsPane(QWidget* parent = nullptr);

    // The model whose options the presets offer.
    void setModel(const RecorderModel& model);

    // Works on `presets` from now on; keeps the selection (clamped to the last preset,
    // the first when nothing was selected) and loads the selected preset.
    void refresh(RecordingPresets& presets);
    // Renames the selected preset from the name field (as leaving it does).
    void commit();

    int selected() const { return selected_; }
    void select(int index);
    void addPreset();
    void deletePreset();

    QListWidget& presetList() { return *list_; }
    QLineEdit& nameEdit() { return *name_; }
    QComboBox& genreCombo() { return *genre_; }
    QCheckBox& autoBox() { return *auto_; }
    QListWidget& attributeList() { return *attributes_; }
    // The recording options of the selected preset.
    ReservationEditor& optionsEditor() { return *editor_; }

signals:
    // The selected preset was loaded (null: none); the options editor follows it.
    void presetLoaded(Reservation* preset);

private:
    void fillList();
    void loadSelected();
    Reservation* current();

    RecordingPresets* presets_ = nullptr;
    int selected_ = -1;
    QListWidget* list_;
    QLineEdit* name_;
    QComboBox* genre_;
    QCheckBox* auto_;
    QListWidget* attributes_;
    ReservationEditor* editor_;
};
