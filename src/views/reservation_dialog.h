#pragma once
// The reservation editor (every field of one reservation or recording preset as
// controls, each change written straight into the record) and the modal dialog that
// hosts it for a new reservation or a change, with the recorder and preset choosers.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/field_date_time.h"
#include "records/recorder_models.h"
#include "runtime/reservation_planning.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Configuration;
class GenreMap;
class Programme;
class ProgrammeList;
class Recorder;
class Reservation;
class ReservationList;

class ReservationEditor final : public QWidget {
    Q_OBJECT
public:
    enum Mode : int { PresetMode = 0, NewMode = 1, ChangeMode = 2 };

    explicit ReservationEditor(QWidget* parent = nullptr);
    ~ReservationEditor() override;
    ReservationEditor(const ReservationEditor&) = delete;
    ReservationEditor& operator=(const ReservationEditor&) = delete;

    // Preset mode shows the recording options only (no channel, times, folder or
    // description).
    void setMode(int mode);
    int mode() const { return mode_; }

    // The record edited in place (not owned; null shows nothing). Call loadControls after.
    void setReservation(Reservation* reservation);
    Reservation* reservation() const { return reservation_; }

    // The model whose flags decide which options are offered (copied); enables the
    // controls at once. Preset mode needs nothing else.
    void setModel(const RecorderModel& model);
    const RecorderModel& model() const { return model_; }
    // The recorder (its channel assignments), its option and reservation list as its job
    // runner last read it (null before a read), and its index for the overlap test.
    // Neither is owned; both must outlive the editor's use of them.
    void setRecorder(const Recorder* recorder, const ReservationList* lists, int recorderIndex);
    int recorderIndex() const { return recorderIndex_; }
    // The reservation being changed, which the overlap test passes over; -1 none.
    void setEditIndex(int index) { editIndex_ = index; }
    int editIndex() const { return editIndex_; }

    // Where other airings are looked up when the edited reservation overlaps: the guide,
    // the configuration (genre mapping, recorders) and the clock. Unset, none are offered.
    void setGuide(const ProgrammeList* guide, const Configuration* config,
                  std::function<FieldDateTime()> now);
    // The programme being reserved; without one it is taken from the reservation.
    void setAiringKey(std::optional<AiringKey> key) { airingKey_ = std::move(key); }
    // Today's date for the repeat switch (default: the system clock).
    void setToday(std::function<FieldDateTime()> today) { today_ = std::move(today); }

    // Every control from the record.
    void loadControls();
    // The date-time rows from the record, then editedChanged and the overlap test.
    void showDateTimes();
    // The overlap test against the recorder's list; overlapChanged tells the result.
    void checkOverlap();

    // The reservations of the list that overlap the edited one (other than the edit
    // index), and the other airings offered; as last found.
    const std::vector<int>& overlapping() const { return overlapping_; }
    const std::vector<const Programme*>& otherAirings() const { return otherAirings_; }
    // Moves the edited reservation to another airing (its buttons do this).
    void switchToAiring(const Programme& programme);

signals:
    // The first reservation the edited one overlaps, or none.
    void overlapChanged(const Reservation* overlapping);
    // The edited reservation's times were shown again.
    void editedChanged(const Reservation& edited);
    // A control wrote into the record.
    void fieldChanged();

private:
    void build();
    void applyMode();
    void applyModel();
    void fillChannels();
    void fillChannelsForMedium(int mediumPosition);
    void writeScriptChannel();
    void fillEncoders();
    void moveStart(int minutes);
    void moveStop(int minutes);
    void showOverlapDetail();
    bool scriptFamily() const;
    const ReservationList* overlapList() const;
    QString encoderName(int encoder) const;

    int mode_ = NewMode;
    Reservation* reservation_ = nullptr;
    RecorderModel model_;
    const Recorder* recorder_ = nullptr;
    const ReservationList* lists_ = nullptr;
    int recorderIndex_ = -1;
    int editIndex_ = -1;
    const ProgrammeList* guide_ = nullptr;
    const Configuration* config_ = nullptr;
    std::function<FieldDateTime()> now_;
    std::function<FieldDateTime()> today_;
    std::optional<AiringKey> airingKey_;
    std::vector<int> overlapping_;
    std::vector<const Programme*> otherAirings_;
    std::vector<int> channelListIndexes_;  // script pages: CBoxChannel entry -> list index
    std::vector<int> encoderCodes_;
    std::vector<int> rateIndexes_;
    bool loading_ = false;  // filling controls must not write back

    QWidget* panelConfig1_;
    QWidget* panelOverlap_;
    QVBoxLayout* overlapLines_;
    QWidget* panelDateTime_;
    QWidget* panelConfig2_;
    QWidget* panelFolder_;
    QWidget* panelXd91_;
    QWidget* panelComment_;
    QCheckBox* chkBoxExecute_;
    QLineEdit* editTitle_;
    QComboBox* cBoxChMedia_;
    QComboBox* cBoxChannel_;
    QComboBox* cBoxGenre_;
    QLabel* labelOverlap_;
    QLabel* labelStartDate_;
    QLabel* labelStartTime_;
    QLabel* labelStopDate_;
    QLabel* labelStopTime_;
    QComboBox* cBoxDateMode_;
    QPushButton* btnDayWeek_;
    QComboBox* cBoxRate_;
    QComboBox* cBoxAudio_;
    QComboBox* cBoxMedium_;
    QComboBox* cBoxDvdr_;
    QCheckBox* chkBoxHighRateSaved_;
    QCheckBox* chkBoxSilentCut_;
    QComboBox* cBoxAspect_;
    QComboBox* cBoxChapAA_;
    QComboBox* cBoxAudioLine_;
    QComboBox* cBoxDvdChapter_;
    QComboBox* cBoxEncoder_;
    QComboBox* cBoxFolder_;
    QComboBox* cBoxPriority_;
    QCheckBox* chkBoxAutoDel_;
    QCheckBox* chkBoxTitleLink_;
    QComboBox* cBoxSportExt_;
    QPlainTextEdit* memoComment_;
};

class ReservationDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ReservationDialog(QWidget* parent = nullptr);
    ~ReservationDialog() override;
    ReservationDialog(const ReservationDialog&) = delete;
    ReservationDialog& operator=(const ReservationDialog&) = delete;

    ReservationEditor& editor() { return *editor_; }

    // What the callers set before each show.
    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }
    // The working reservation: callers copy into it before the show and out after OK.
    Reservation& reservation() { return *working_; }
    // The private configuration, a copy of `live` (recorders, presets, genres).
    void takeConfiguration(const Configuration& live);
    const Configuration* configuration() const { return config_.get(); }
    void selectRecorder(int index);
    int selectedRecorder() const { return recorderIndex_; }
    void setEditIndex(int index);
    void selectSettingsSet(int index);
    int selectedSettingsSet() const { return presetIndex_; }
    void setExtensionWarning(bool on) { extensionWarning_ = on; }
    // The job runner's live list of a recorder (null when there is none).
    void setListSource(std::function<const ReservationList*(int recorderIndex)> source) {
        listSource_ = std::move(source);
    }
    // The guide and clock for the other airings; `now` also gives today's date.
    void setGuide(const ProgrammeList* guide, std::function<FieldDateTime()> now);
    void setAiringKey(std::optional<AiringKey> key) { airingKey_ = std::move(key); }

signals:
    // Forwarded from the editor; both are raised with none when the dialog closes
    // (editedChanged cannot carry none: editingEnded says it).
    void overlapChanged(const Reservation* overlapping);
    void editedChanged(const Reservation& edited);
    void editingEnded();

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void done(int result) override;

private:
    void prepare();
    void followRecorder();
    void applySettingsSet(int index);

    int mode_ = ReservationEditor::NewMode;
    std::unique_ptr<Reservation> working_;
    std::unique_ptr<Configuration> config_;
    std::unique_ptr<GenreMap> genreDefaults_;
    int recorderIndex_ = -1;
    int presetIndex_ = -1;
    int editIndex_ = -1;
    bool extensionWarning_ = false;
    bool preparing_ = false;
    std::function<const ReservationList*(int)> listSource_;
    const ProgrammeList* guide_ = nullptr;
    std::function<FieldDateTime()> now_;
    std::optional<AiringKey> airingKey_;

    QWidget* panelRdList_;
    QComboBox* cBoxRdList_;
    QComboBox* cBoxRateList_;
    QWidget* panelExtension_;
    ReservationEditor* editor_;
    QPushButton* bBtnOk_;
    QPushButton* bBtnCancel_;
};
