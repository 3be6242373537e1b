/*
 * Settings panes for the recorder list and the recording presets, all editing the settings
 * window's working configuration. RecorderEntryPane edits one Recorder through a pointer. Most
 * fields are written when editing of them finishes, and commit writes back the text fields that
 * may not have been written yet. Before the selection changes, RecorderSettingsPane commits the
 * entry, then loads the new recorder, fits its channel lines to the channel table and binds the
 * channel assignment panel. The table may be in the middle of being found again, between
 * channelsCleared and channelsChanged, and while it is, fitting and binding are held back.
 * PresetSettingsPane follows the same commit-then-load pattern for the presets.
 */
#include "setup/recorder_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "records/configuration.h"
#include "records/programme_marks.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "setup/channel_assignment.h"
#include "ui/qt_text.h"
#include "views/colour_combo.h"
#include "views/reservation_dialog.h"

namespace {

constexpr int kMaxPort = 65535;
// The choices offered in the editable mark combo; the user can also type any text of up to two
// characters.
const char* const kMarks[] = {"●", "★", "■", "▲", "▼", "◆", "○", "☆", "□", "△", "▽", "◇"};

QPushButton* addButton(QWidget& parent, const char* name, const char* caption) {
    auto* button = new QPushButton(qj(caption), &parent);
    button->setObjectName(name);
    return button;
}

QLineEdit* addEdit(QWidget& parent, const char* name) {
    auto* edit = new QLineEdit(&parent);
    edit->setObjectName(name);
    return edit;
}

// The port field's text as the recorder keeps it: 0 when not a number.
int portFromText(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 0;
}

}  // namespace

// The text is trimmed first, so blanks at either end are allowed, and only a blank inside it is
// refused without calling parseRecorderAddress.
RecorderAddress tidyRecorderAddress(const QString& text) {
    const QString typed = text.trimmed();
    // A full-width blank is as wrong as a plain one, and easy to type with a Japanese IME.
    if (typed.contains(QRegularExpression(QStringLiteral("\\s"),
                                          QRegularExpression::UseUnicodePropertiesOption))) {
        RecorderAddress refused;
        refused.error = J("アドレスに空白は使えません。");
        return refused;
    }
    return parseRecorderAddress(toSjis(typed));
}

// The checks run in this order and only the first problem found is returned; an empty string means
// the recorder can be saved.
QString recorderProblem(const Recorder& recorder) {
    if (fromSjis(recorder.name).trimmed().isEmpty()) return qj("名称を入力してください。");
    const RecorderAddress address = tidyRecorderAddress(fromSjis(recorder.host));
    if (!address.ok) return fromSjis(address.error);
    // A tidied address that still differs was not taken over; what the recorder holds is
    // the address it will be called at.
    if (address.port != 0 || address.host != recorder.host)
        return qj("ホスト名は「http://」とRDの名前かIPアドレスで入力してください。");
    // 0 from portFromText (text that is not a number) also falls here.
    if (recorder.port < 1 || recorder.port > kMaxPort)
        return qj("ポート番号は1から65535までの数字で入力してください。");
    return {};
}

// ---------------------------------------------------------------------------------------

RecorderEntryPane::RecorderEntryPane(const RecorderModels& models, QWidget* parent)
    : QWidget(parent), models_(models) {
    // The pane sits inside another pane, so it adds no margins of its own.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControlRd");
    layout->addWidget(pages_);

    auto* basic = new QWidget(pages_);
    basic->setObjectName("TabSheetRdBasic");
    pages_->addTab(basic, qj("基本設定"));
    auto* form = new QFormLayout(basic);
    name_ = addEdit(*basic, "EditName");
    form->addRow(qj("名称"), name_);
    model_ = new QComboBox(basic);
    model_->setObjectName("CBoxModel");
    form->addRow(qj("機種名"), model_);
    host_ = addEdit(*basic, "EditHost");
    form->addRow(qj("ホスト名"), host_);
    hostNote_ = new QLabel(basic);
    hostNote_->setObjectName("LabelHostNote");
    hostNote_->setStyleSheet(QStringLiteral("color: #FF0000"));
    hostNote_->setWordWrap(true);
    hostNote_->hide();
    form->addRow(QString(), hostNote_);
    port_ = addEdit(*basic, "EditPort");
    port_->setMaximumWidth(80);
    form->addRow(qj("ポート番号"), port_);
    security_ = new QCheckBox(qj("本体セキュリティーを使用する"), basic);
    security_->setObjectName("ChkBoxSecurity");
    form->addRow(QString(), security_);
    user_ = addEdit(*basic, "EditUser");
    form->addRow(qj("ユーザー名"), user_);
    password_ = addEdit(*basic, "EditPassword");
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(qj("パスワード"), password_);
    auto* markRow = new QHBoxLayout;
    mark_ = new QComboBox(basic);
    mark_->setObjectName("CBoxMarkText");
    mark_->setEditable(true);
    // Two characters at most, as the mark is drawn next to a programme.
    mark_->lineEdit()->setMaxLength(2);
    for (const char* mark : kMarks) mark_->addItem(qj(mark));
    mark_->setMaximumWidth(70);
    colour_ = new ColourCombo(basic);
    colour_->setObjectName("CBoxMarkColor");
    markRow->addWidget(mark_);
    markRow->addWidget(colour_);
    markRow->addStretch();
    form->addRow(qj("録画を表す文字"), markRow);

    channelPage_ = new QWidget(pages_);
    channelPage_->setObjectName("TabSheetRdChannel");
    auto* channelLayout = new QVBoxLayout(channelPage_);
    channelLayout->setContentsMargins(0, 0, 0, 0);
    pages_->addTab(channelPage_, qj("チャンネル設定"));

    // nameChanged is raised only when the name really changed, so that the list on the left is
    // rebuilt only then.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        if (!recorder_ || toSjis(name_->text()) == recorder_->name) return;
        recorder_->name = toSjis(name_->text());
        emit nameChanged();
    });
    connect(host_, &QLineEdit::editingFinished, this, &RecorderEntryPane::hostLeft);
    // The port is written as the recorder keeps it, so text that is not a number becomes 0 and
    // recorderProblem reports it when the settings are saved.
    connect(port_, &QLineEdit::editingFinished, this, [this] {
        if (recorder_) recorder_->port = portFromText(port_->text());
    });
    connect(user_, &QLineEdit::editingFinished, this, [this] {
        if (recorder_) recorder_->user = toSjis(user_->text());
    });
    connect(password_, &QLineEdit::editingFinished, this, [this] {
        if (recorder_) recorder_->password = toSjis(password_->text());
    });
    connect(mark_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (recorder_) recorder_->markText = toSjis(mark_->currentText());
    });
    connect(mark_, &QComboBox::activated, this, [this] {
        if (recorder_) recorder_->markText = toSjis(mark_->currentText());
    });
    // modelChanged lets the owner reload the recorder, since the channel page depends on the
    // model.
    connect(model_, &QComboBox::activated, this, [this](int index) {
        if (!recorder_ || index < 0) return;
        recorder_->modelIndex = index;
        emit modelChanged();
    });
    connect(colour_, &QComboBox::activated, this, [this] {
        // colour() can be empty, and then the recorder keeps its old colour.
        if (recorder_ && colour_->colour()) recorder_->markColour = *colour_->colour();
    });
    // Turning security off also clears the saved user and password, both in the recorder and in
    // the fields.
    connect(security_, &QCheckBox::clicked, this, [this](bool on) {
        if (!recorder_) return;
        recorder_->enablePassword = on ? 1 : 0;
        if (!on) {
            recorder_->user.clear();
            recorder_->password.clear();
            user_->clear();
            password_->clear();
        }
        showSecurity();
    });
    // The pane starts out empty and disabled until a recorder is loaded.
    load(nullptr);
}

void RecorderEntryPane::fillModels() {
    model_->clear();
    for (int i = 0; i < models_.count(); ++i) model_->addItem(fromSjis(models_.item(i).name));
}

void RecorderEntryPane::load(Recorder* recorder) {
    recorder_ = recorder;
    // The model list is filled again on each load, so the combo always matches the models handed
    // to the constructor.
    fillModels();
    hostNote_->hide();
    setEnabled(recorder != nullptr);
    if (!recorder) {
        // With no recorder the fields are cleared so nothing from the previous recorder is left
        // showing.
        for (QLineEdit* edit : {name_, host_, port_, user_, password_}) edit->clear();
        return;
    }
    name_->setText(fromSjis(recorder->name));
    host_->setText(fromSjis(recorder->host));
    model_->setCurrentIndex(recorder->modelIndex);
    port_->setText(QString::number(recorder->port));
    security_->setChecked(recorder->enablePassword != 0);
    user_->setText(fromSjis(recorder->user));
    password_->setText(fromSjis(recorder->password));
    mark_->setCurrentText(fromSjis(recorder->markText));
    colour_->setColour(recorder->markColour);
    showSecurity();
}

void RecorderEntryPane::showSecurity() {
    const bool on = security_->isChecked();
    user_->setEnabled(on);
    password_->setEnabled(on);
}

void RecorderEntryPane::hostLeft() {
    if (!recorder_) return;
    const RecorderAddress address = tidyRecorderAddress(host_->text());
    if (address.ok) {
        host_->setText(fromSjis(address.host));
        // A port in the typed address replaces the port field; an address without a port leaves
        // the port as it was.
        if (address.port != 0) {
            recorder_->port = address.port;
            port_->setText(QString::number(address.port));
        }
        hostNote_->hide();
    } else {
        // Kept as typed: saving refuses it with the same message.
        hostNote_->setText(fromSjis(address.error));
        hostNote_->show();
    }
    // The recorder takes the field text in both cases: the tidied address on success, and the
    // typed text on failure.
    recorder_->host = toSjis(host_->text());
}

void RecorderEntryPane::commit() {
    if (!recorder_) return;
    if (toSjis(name_->text()) != recorder_->name) {
        recorder_->name = toSjis(name_->text());
        emit nameChanged();
    }
    // hostLeft runs here too, so an address still being typed is tidied and stored even if the
    // field never lost focus.
    hostLeft();
    // Reading the port after hostLeft picks up a port that hostLeft has just taken from the
    // address.
    recorder_->port = portFromText(port_->text());
    recorder_->user = toSjis(user_->text());
    recorder_->password = toSjis(password_->text());
    recorder_->markText = toSjis(mark_->currentText());
}

// Opens the basic tab and puts the cursor in the field the problem most likely belongs to: the
// name when it is empty, otherwise the port when the address parses, otherwise the host.
void RecorderEntryPane::focusProblem(const Recorder& recorder, const QString& problem) {
    pages_->setCurrentIndex(0);
    QLineEdit* field = host_;
    if (fromSjis(recorder.name).trimmed().isEmpty())
        field = name_;
    else if (tidyRecorderAddress(fromSjis(recorder.host)).ok)
        field = port_;
    // The note under the address stays with the field once the warning box is gone.
    hostNote_->setText(problem);
    // The message is shown under the address only when the cursor is on the address field.
    hostNote_->setVisible(field == host_);
    field->setFocus();
    field->selectAll();
}

// ---------------------------------------------------------------------------------------

RecorderSettingsPane::RecorderSettingsPane(const RecorderModels& models, QWidget* parent)
    : QWidget(parent) {
    setObjectName("FrameRd");
    auto* layout = new QHBoxLayout(this);
    auto* group = new QGroupBox(qj("RD一覧"), this);
    group->setObjectName("GroupBoxRdList");
    auto* groupLayout = new QVBoxLayout(group);
    list_ = new QListWidget(group);
    list_->setObjectName("ListBoxRd");
    groupLayout->addWidget(list_, 1);
    auto* order = new QHBoxLayout;
    QPushButton* up = addButton(*group, "BtnUp", "▲");
    QPushButton* down = addButton(*group, "BtnDown", "▼");
    order->addWidget(up);
    order->addWidget(down);
    groupLayout->addLayout(order);
    auto* edit = new QHBoxLayout;
    QPushButton* add = addButton(*group, "BtnAdd", "追加");
    QPushButton* remove = addButton(*group, "BtnDelete", "削除");
    edit->addWidget(add);
    edit->addWidget(remove);
    groupLayout->addLayout(edit);
    group->setFixedWidth(180);
    layout->addWidget(group);
    entry_ = new RecorderEntryPane(models, this);
    layout->addWidget(entry_, 1);
    // The channel note and the assignment panel go on the entry pane's channel tab, below each
    // other in its layout.
    QWidget& channelPage = entry_->channelPage();
    channelNote_ = new QLabel(&channelPage);
    channelNote_->setObjectName("LabelChannelNote");
    channelNote_->setStyleSheet(QStringLiteral("color: #FF0000"));
    channelNote_->setWordWrap(true);
    channelNote_->hide();
    channelPage.layout()->addWidget(channelNote_);
    assignments_ = new ChannelAssignmentPanel(&channelPage);
    channelPage.layout()->addWidget(assignments_);

    connect(up, &QPushButton::clicked, this, &RecorderSettingsPane::moveUp);
    connect(down, &QPushButton::clicked, this, &RecorderSettingsPane::moveDown);
    connect(add, &QPushButton::clicked, this, &RecorderSettingsPane::addRecorder);
    connect(remove, &QPushButton::clicked, this, &RecorderSettingsPane::deleteRecorder);
    // The old recorder is committed before `selected_` changes, while the entry still points at
    // it; a click on the row that is already selected does nothing.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row == selected_) return;
        entry_->commit();
        selected_ = row;
        loadSelected();
    });
    connect(entry_, &RecorderEntryPane::nameChanged, this, &RecorderSettingsPane::fillList);
    // After a model change the recorder is committed and loaded again, so the entry and the
    // assignment panel are rebuilt for the new model.
    connect(entry_, &RecorderEntryPane::modelChanged, this, [this] {
        entry_->commit();
        loadSelected();
    });
}

void RecorderSettingsPane::refresh(Configuration& config) {
    config_ = &config;
    // An out-of-range selection falls back to 0; if there are no recorders, current() returns null
    // and the entry stays disabled.
    if (selected_ < 0 || selected_ >= config.recorders.count()) selected_ = 0;
    fillList();
    loadSelected();
}

void RecorderSettingsPane::fillList() {
    // Signals are blocked during the rebuild, so setCurrentRow does not run the row-change
    // handler, which would commit and load again.
    QSignalBlocker block(list_);
    list_->clear();
    if (!config_) return;
    for (int i = 0; i < config_->recorders.count(); ++i)
        list_->addItem(fromSjis(config_->recorders.item(i).name));
    if (selected_ >= 0 && selected_ < list_->count()) list_->setCurrentRow(selected_);
}

void RecorderSettingsPane::loadSelected() {
    Recorder* recorder = current();
    // Fitted to a table that is still being found, the lines of the channels not yet
    // found would be dropped.
    if (recorder && !channelsPending_) syncWithChannels(config_->channels, recorder->channels);
    // The channel lines are fitted before the entry and the assignment panel see the recorder.
    entry_->load(recorder);
    bindAssignments(recorder);
    emit recorderLoaded(recorder, recorder ? selected_ : -1);
}

Recorder* RecorderSettingsPane::current() {
    if (!config_ || selected_ < 0 || selected_ >= config_->recorders.count()) return nullptr;
    return &config_->recorders.item(selected_);
}

void RecorderSettingsPane::bindAssignments(Recorder* recorder) {
    if (recorder && !channelsPending_) {
        // channelSource_ is optional and may return null; both mean the recorder's own channel
        // list could not be read.
        const ReservationList* read = channelSource_ ? channelSource_(*recorder) : nullptr;
        assignments_->bind(*config_, *recorder, -1, read);
        // A script-page model chooses from the channels the recorder itself lists: without
        // them the drop-down is empty, and the user should know why.
        const bool unread = assignments_->scriptFamily() && (!read || read->channelTexts.empty());
        channelNote_->setText(
            unread ? qj("RD「%1」からチャンネル一覧を読み込めていません。RDの電源とホスト名・"
                        "ポート番号を確かめ、設定を保存してRDと通信できてからもう一度開いて"
                        "ください。今の割り当てはそのまま残ります。")
                         .arg(fromSjis(recorder->name))
                   : QString());
        channelNote_->setVisible(unread);
    } else {
        // With no recorder, or while the table is being found again, the panel is unbound and the
        // note hidden.
        assignments_->unbind();
        channelNote_->hide();
    }
}

void RecorderSettingsPane::select(int index) {
    // The entry is committed before `selected_` changes, so the edits go to the recorder they were
    // made on.
    entry_->commit();
    selected_ = index;
    fillList();
    loadSelected();
}

void RecorderSettingsPane::channelsChanged() {
    channelsPending_ = false;
    // Only the rows follow: the line of a channel hidden stays until the recorder is loaded
    // again, so that showing the channel again finds its assignment.
    bindAssignments(current());
}

void RecorderSettingsPane::channelsCleared() {
    // While the table is being found again, bindAssignments unbinds the panel, and loadSelected
    // and addRecorder do not fit channel lines until channelsChanged.
    channelsPending_ = true;
    bindAssignments(current());
}

void RecorderSettingsPane::moveUp() {
    if (!config_ || selected_ <= 0 || selected_ >= config_->recorders.count()) return;
    entry_->commit();
    // Swapped in the configuration and then selected at its new row, so the selection moves with
    // the recorder.
    config_->recorders.exchange(selected_, selected_ - 1);
    select(selected_ - 1);
}

void RecorderSettingsPane::moveDown() {
    if (!config_ || selected_ < 0 || selected_ + 1 >= config_->recorders.count()) return;
    entry_->commit();
    config_->recorders.exchange(selected_, selected_ + 1);
    select(selected_ + 1);
}

void RecorderSettingsPane::addRecorder() {
    if (!config_) return;
    entry_->commit();
    Recorder& added = config_->recorders.add();
    // A new recorder gets lines for the current channels, unless the table is still being found;
    // in that case loadSelected fits them later.
    if (!channelsPending_) syncWithChannels(config_->channels, added.channels);
    select(config_->recorders.count() - 1);
}

void RecorderSettingsPane::deleteRecorder() {
    if (!config_ || selected_ < 0 || selected_ >= config_->recorders.count()) return;
    // The fields belong to the recorder going away: nothing to write back.
    entry_->load(nullptr);
    assignments_->unbind();
    config_->recorders.remove(selected_);
    // The one before it; the first falls back to the new first.
    selected_ = std::max(0, selected_ - 1);
    fillList();
    loadSelected();
}

// ---------------------------------------------------------------------------------------

PresetSettingsPane::PresetSettingsPane(QWidget* parent) : QWidget(parent) {
    // Presets are Reservation records edited in preset mode. The name is written back by commit,
    // and every other control writes into the preset as soon as it changes.
    setObjectName("FramePresets");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(qj("設定一覧"), this));
    list_ = new QListWidget(this);
    list_->setObjectName("ListBoxRate");
    left->addWidget(list_, 1);
    left->addWidget(new QLabel(qj("設定名称"), this));
    name_ = addEdit(*this, "EditRateName");
    left->addWidget(name_);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = addButton(*this, "BtnRateAdd", "追加");
    QPushButton* remove = addButton(*this, "BtnRateDelete", "削除");
    buttons->addWidget(add);
    buttons->addWidget(remove);
    left->addLayout(buttons);
    auto* leftWidget = new QWidget(this);
    leftWidget->setLayout(left);
    leftWidget->setFixedWidth(200);
    layout->addWidget(leftWidget);

    // The options on the right, and under them which programmes the preset is for.
    auto* right = new QVBoxLayout;
    editor_ = new ReservationEditor(this);
    editor_->setMode(ReservationEditor::PresetMode);
    right->addWidget(editor_);
    auto* link = new QGroupBox(qj("番組との対応"), this);
    link->setObjectName("GroupBoxLink");
    auto* linkLayout = new QVBoxLayout(link);
    auto* genreRow = new QHBoxLayout;
    genreRow->addWidget(new QLabel(qj("ジャンル"), link));
    genre_ = new QComboBox(link);
    genre_->setObjectName("CBoxLinkGenre");
    genre_->addItem(qj("すべてのジャンル"));
    for (const SjisString& name : recorderGenreNames()) genre_->addItem(fromSjis(name));
    genreRow->addWidget(genre_);
    auto_ = new QCheckBox(qj("自動的に対応する"), link);
    auto_->setObjectName("ChkBoxLink");
    genreRow->addWidget(auto_);
    genreRow->addStretch();
    linkLayout->addLayout(genreRow);
    attributes_ = new QListWidget(link);
    attributes_->setObjectName("CheckListStatus");
    // The thirteen attributes in columns, so all show at once.
    attributes_->setFlow(QListView::TopToBottom);
    attributes_->setWrapping(true);
    attributes_->setResizeMode(QListView::Adjust);
    attributes_->setGridSize(QSize(120, attributes_->fontMetrics().height() + 8));
    // The list is fixed at five rows of the same grid height, plus a margin.
    attributes_->setFixedHeight(5 * (attributes_->fontMetrics().height() + 8) + 8);
    for (int i = 0; i < MarkCount; ++i) {
        auto* item = new QListWidgetItem(fromSjis(markCaption(i)), attributes_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    linkLayout->addWidget(attributes_);
    right->addWidget(link);
    right->addStretch();
    layout->addLayout(right, 1);

    connect(add, &QPushButton::clicked, this, &PresetSettingsPane::addPreset);
    connect(remove, &QPushButton::clicked, this, &PresetSettingsPane::deletePreset);
    connect(name_, &QLineEdit::editingFinished, this, &PresetSettingsPane::commit);
    // The old preset's name is committed before the switch, and a click on the row already
    // selected is ignored.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row == selected_) return;
        commit();
        selected_ = row;
        loadSelected();
    });
    connect(genre_, &QComboBox::activated, this, [this](int index) {
        // Combo row 0 is "all genres", so row n is stored as n - 1 and row 0 as -1.
        if (Reservation* preset = current()) preset->linkGenre = index - 1;
    });
    connect(auto_, &QCheckBox::clicked, this, [this](bool on) {
        if (Reservation* preset = current()) preset->linkEnabled = on;
    });
    connect(attributes_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        Reservation* preset = current();
        const int i = attributes_->row(item);
        // An item moved out of range or a change made with no preset loaded is ignored;
        // loadSelected blocks this signal while it sets the boxes.
        if (preset && i >= 0 && i < MarkCount)
            preset->linkStatus.mark(i).value = item->checkState() == Qt::Checked;
    });
}

// The controls are loaded again because which controls the editor offers depends on the model.
void PresetSettingsPane::setModel(const RecorderModel& model) {
    editor_->setModel(model);
    editor_->loadControls();
}

Reservation* PresetSettingsPane::current() {
    if (!presets_ || selected_ < 0 || selected_ >= presets_->count()) return nullptr;
    return &presets_->items(selected_);
}

void PresetSettingsPane::refresh(RecordingPresets& presets) {
    presets_ = &presets;
    // With no presets the selection becomes -1. Example: with `selected_` at 3 and two presets, it
    // becomes 1.
    if (selected_ < 0 && presets.count() > 0) selected_ = 0;
    if (selected_ >= presets.count()) selected_ = presets.count() - 1;
    fillList();
    loadSelected();
}

void PresetSettingsPane::fillList() {
    QSignalBlocker block(list_);
    list_->clear();
    if (!presets_) return;
    for (int i = 0; i < presets_->count(); ++i) list_->addItem(fromSjis(presets_->items(i).name));
    if (selected_ >= 0 && selected_ < list_->count()) list_->setCurrentRow(selected_);
}

void PresetSettingsPane::loadSelected() {
    Reservation* preset = current();
    // Every control is enabled or disabled together, according to whether a preset is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{name_, genre_, auto_, attributes_, editor_})
        w->setEnabled(preset != nullptr);
    editor_->setReservation(preset);
    editor_->loadControls();
    // The check boxes are set with signals blocked, so loading does not write them back into the
    // preset.
    QSignalBlocker blockAttributes(attributes_);
    if (!preset) {
        name_->clear();
        genre_->setCurrentIndex(-1);
        auto_->setChecked(false);
        for (int i = 0; i < attributes_->count(); ++i)
            attributes_->item(i)->setCheckState(Qt::Unchecked);
        emit presetLoaded(nullptr);
        return;
    }
    name_->setText(fromSjis(preset->name));
    // -1 (no link) shows "すべてのジャンル".
    const int genre = preset->linkGenre + 1;
    genre_->setCurrentIndex(genre >= 0 && genre < genre_->count() ? genre : -1);
    auto_->setChecked(preset->linkEnabled);
    for (int i = 0; i < attributes_->count() && i < MarkCount; ++i)
        attributes_->item(i)->setCheckState(preset->linkStatus.mark(i).value ? Qt::Checked
                                                                             : Qt::Unchecked);
    emit presetLoaded(preset);
}

void PresetSettingsPane::commit() {
    Reservation* preset = current();
    // Only the name is written here; the list is rebuilt only when the name actually changed.
    if (!preset || toSjis(name_->text()) == preset->name) return;
    preset->name = toSjis(name_->text());
    fillList();
}

void PresetSettingsPane::select(int index) {
    commit();
    selected_ = index;
    fillList();
    loadSelected();
}

void PresetSettingsPane::addPreset() {
    if (!presets_) return;
    commit();
    // The new preset is added at the end and selected, and select commits again before moving to
    // it.
    presets_->add();
    select(presets_->count() - 1);
}

void PresetSettingsPane::deletePreset() {
    if (!current()) return;
    presets_->remove(selected_);
    // The row before the end takes the place of a last row that was removed; removing the only
    // preset leaves -1, and loadSelected then disables the controls.
    selected_ = std::min(selected_, presets_->count() - 1);
    fillList();
    loadSelected();
}
