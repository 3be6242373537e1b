// The channel-assignment panel: which rows it lists for a kind, how values read, the
// drop-down of both model families, and "set all".

#include "setup/channel_assignment.h"

#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "records/settings_file.h"
#include "ui/qt_text.h"
#include "widget_support.h"

namespace {

// Model 0 keeps the default netNaviVersion and acts as the frame family, while model 1, with
// version 3, is the script family. Members are built in declaration order, so dir exists before
// save uses its path. panel is declared last, so it is destroyed before the configuration it was
// bound to.
struct Rig {
    Rig() {
        models.add().name = "RD-XS40";
        RecorderModel& script = models.add();
        script.name = "RD-X6";
        script.netNaviVersion = 3;
        config = std::make_unique<Configuration>(save, models, genres);
        recorder = &config->recorders.add();
        // kinds: 0, 0 (hidden), 1, 2, 3, 0
        addChannel("NHK", 0, true);
        addChannel("Hidden", 0, false);
        addChannel("CS-A", 1, true);
        addChannel("CS-D", 2, true);
        addChannel("BS-D", 3, true);
        addChannel("TBS", 0, true);
    }
    void addChannel(const char* name, int kind, bool visible) {
        Channel& c = config->channels.add();
        c.name = name;
        c.mode = kind;
        c.visible = visible;
    }
    // Rows are compared trimmed, so padding after the value text does not matter.
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < panel.rowCount(); ++i) out << panel.rowText(i).trimmed();
        return out;
    }
    QTemporaryDir dir;
    SettingsFile save{dir.path().toStdString()};
    RecorderModels models;
    GenreMap genres;
    std::unique_ptr<Configuration> config;
    Recorder* recorder = nullptr;
    ChannelAssignmentPanel panel;
};

}  // namespace

class ChannelAssignmentTest : public QObject {
    Q_OBJECT
private slots:
    void valueNames_data();
    void valueNames();
    void rowsOfAKind_data();
    void rowsOfAKind();
    void rowsKeepTheirLinesAndGainMissingOnes();
    void rowTextIsPaddedInBytes();
    void dropDownStoresTheChoice();
    void clickingOutsideTheRowsHidesTheDropDown();
    void setAllStoresEveryRowOfTheKind();
    void scriptModelsChooseFromTheRecordersList();
};

// Value ranges: 0 is "none", 1-99 are CHn, 100-199 are BS(value-100), 201 and up are inputs " Ln"
// with a leading blank, and 1001 is CS linkage.
void ChannelAssignmentTest::valueNames_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << u("指定無し");
    QTest::newRow("channel 1") << 1 << "CH1";
    QTest::newRow("channel 99") << 99 << "CH99";
    QTest::newRow("BS 0") << 100 << "BS0";
    QTest::newRow("BS 50") << 150 << "BS50";
    QTest::newRow("BS 99") << 199 << "BS99";
    QTest::newRow("input 1") << 201 << " L1";
    QTest::newRow("input 50") << 250 << " L50";
    QTest::newRow("CS linkage") << 1001 << u("CS連動");
}

void ChannelAssignmentTest::valueNames() {
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(fromSjis(recorderChannelName(value)), text);
}

// Kind -1 lists every visible channel, and the hidden one is never listed. Set-all boxes exist
// only for kinds 1-3 that are shown, and terrestrial has none.
void ChannelAssignmentTest::rowsOfAKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("setAllKinds");
    QTest::newRow("all kinds") << -1 << QStringList{"NHK", "CS-A", "CS-D", "BS-D", "TBS"}
                               << QList<int>{1, 2, 3};
    QTest::newRow("terrestrial") << 0 << QStringList{"NHK", "TBS"} << QList<int>{};
    QTest::newRow("CS analogue") << 1 << QStringList{"CS-A"} << QList<int>{1};
    QTest::newRow("CS digital") << 2 << QStringList{"CS-D"} << QList<int>{2};
    QTest::newRow("BS digital") << 3 << QStringList{"BS-D"} << QList<int>{3};
}

void ChannelAssignmentTest::rowsOfAKind() {
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, setAllKinds);
    Rig rig;
    rig.panel.bind(*rig.config, *rig.recorder, kind);
    QStringList shown;
    for (int i = 0; i < rig.panel.rowCount(); ++i) shown << fromSjis(rig.panel.rowChannel(i).name);
    QCOMPARE(shown, names);
    QCOMPARE(rig.panel.list().count(), names.size());
    for (int k : {1, 2, 3}) QCOMPARE(rig.panel.setAllBox(k) != nullptr, setAllKinds.contains(k));
    // Binding again does not stack the "set all" panels.
    rig.panel.bind(*rig.config, *rig.recorder, kind);
    // Boxes are counted by object name, so a second bind that added panels again would raise the
    // count.
    QCOMPARE(rig.panel.findChildren<QComboBox*>(QRegularExpression("ComboSetAll")).size(),
             setAllKinds.size());
}

// The existing TBS line is reused as the row's own object, not copied. NHK gains a line appended
// to the recorder, and the recorder ends with just these two lines.
void ChannelAssignmentTest::rowsKeepTheirLinesAndGainMissingOnes() {
    Rig rig;
    ChannelLine& tbs = rig.recorder->channels.add();
    tbs.name = "TBS";
    tbs.line = 6;
    rig.panel.bind(*rig.config, *rig.recorder, 0);
    QCOMPARE(rig.panel.rowCount(), 2);
    QCOMPARE(&rig.panel.rowLine(1), &tbs);
    QCOMPARE(rig.panel.rowValue(1), 6);
    // NHK had no line: one was appended to the recorder, value 0.
    QCOMPARE(rig.recorder->channels.count(), 2);
    QCOMPARE(rig.recorder->channels.item(1).name, SjisString("NHK"));
    // Names are padded to 20 bytes before " : ", and value 6 reads CH6.
    QCOMPARE(rig.rows(),
             (QStringList{u("NHK                  : 指定無し"), "TBS                  : CH6"}));
}

void ChannelAssignmentTest::rowTextIsPaddedInBytes() {
    // Full-width characters take two bytes: the colon stays in column 21.
    const SjisString text = assignmentRowText(J("ＮＨＫ総合"), "CH1");
    QCOMPARE(text.size(), size_t(20 + 3 + 6));
    QCOMPARE(text.substr(20, 3), SjisString(" : "));
    // A name longer than 20 bytes is not cut.
    QCOMPARE(assignmentRowText(std::string(25, 'x'), "CH1").substr(25, 3), SjisString(" : "));
}

// There are 107 choices in all: "--", 15 entries, three BS entries (not in numeric order: index 16
// is BS7 and 18 is BS5), three inputs from index 19, CS linkage at 22, then 84 channels from CH16.
void ChannelAssignmentTest::dropDownStoresTheChoice() {
    Rig rig;
    rig.panel.resize(500, 300);
    rig.panel.show();
    rig.panel.bind(*rig.config, *rig.recorder, -1);
    const auto choices = rig.panel.choices();
    QCOMPARE(choices.size(), size_t(1 + 15 + 3 + 3 + 1 + 84));
    QCOMPARE(choices[0], std::make_pair(QString("--"), 0));
    QCOMPARE(choices[16], std::make_pair(QString("BS7"), 107));
    QCOMPARE(choices[18], std::make_pair(QString("BS5"), 105));
    QCOMPARE(choices[19], std::make_pair(QString(" L1"), 201));
    QCOMPARE(choices[22], std::make_pair(u("CS連動"), 1001));
    QCOMPARE(choices[23], std::make_pair(QString("CH16"), 16));

    QSignalSpy changed(&rig.panel, &ChannelAssignmentPanel::lineChanged);
    QListWidget& list = rig.panel.list();
    // With kind -1 the rows are NHK, CS-A, CS-D, BS-D and TBS, so row 4 is TBS. Clicking it places
    // the drop-down at kDropDownLeft, level with the row, preselecting its stored value 0.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(4)).center());
    QComboBox& drop = rig.panel.dropDown();
    QVERIFY(drop.isVisible());
    QCOMPARE(drop.x(), ChannelAssignmentPanel::kDropDownLeft);
    QCOMPARE(drop.y(), list.visualItemRect(list.item(4)).top());
    QCOMPARE(drop.currentData().toInt(), 0);
    // activated is emitted directly instead of clicking in the popup. Value 111 is stored in the
    // line, shown as BS11, and lineChanged fires once.
    emit drop.activated(drop.findData(111));
    QCOMPARE(rig.panel.rowLine(4).line, 111);
    QCOMPARE(list.item(4)->text().trimmed(), QString("TBS                  : BS11"));
    QCOMPARE(changed.count(), 1);
    // Opening it on the row again shows the stored value.
    rig.panel.editRow(4);
    QCOMPARE(drop.currentData().toInt(), 111);
}

void ChannelAssignmentTest::clickingOutsideTheRowsHidesTheDropDown() {
    Rig rig;
    rig.panel.resize(500, 400);
    rig.panel.show();
    rig.panel.bind(*rig.config, *rig.recorder, -1);
    rig.panel.editRow(0);
    QVERIFY(rig.panel.dropDown().isVisible());
    QListWidget& list = rig.panel.list();
    const QRect last = list.visualItemRect(list.item(list.count() - 1));
    // The point lies 20 pixels below the last row, where no item is hit.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, last.bottom() + 20));
    QVERIFY(!rig.panel.dropDown().isVisible());
}

void ChannelAssignmentTest::setAllStoresEveryRowOfTheKind() {
    Rig rig;
    // A second kind-1 channel, so "set all" has to write more than one row.
    rig.addChannel("CS-A2", 1, true);
    rig.panel.bind(*rig.config, *rig.recorder, -1);
    QSignalSpy chosen(&rig.panel, &ChannelAssignmentPanel::kindInputChosen);
    QComboBox* box = rig.panel.setAllBox(1);
    QVERIFY(box);
    QCOMPARE(box->currentText(), u("選択"));
    // "選択" changes nothing.
    emit box->activated(0);
    QCOMPARE(chosen.count(), 0);
    // Choosing input 202 emits kindInputChosen(1, 202) and writes 202 to each kind-1 row, shown as
    // " L2". Rows of other kinds keep 0.
    emit box->activated(box->findData(202));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 1);
    QCOMPARE(chosen.at(0).at(1).toInt(), 202);
    for (int row = 0; row < rig.panel.rowCount(); ++row) {
        const bool csAnalog = rig.panel.rowChannel(row).mode == 1;
        QCOMPARE(rig.panel.rowLine(row).line, csAnalog ? 202 : 0);
        QCOMPARE(rig.panel.rowText(row).contains(" L2"), csAnalog);
    }
}

void ChannelAssignmentTest::scriptModelsChooseFromTheRecordersList() {
    Rig rig;
    // Model 1 has netNaviVersion 3, so binding with the read list switches the panel to the script
    // family.
    rig.recorder->modelIndex = 1;
    ReservationList read;
    read.channelTexts = {"HDD", "NHK", "BS101", "BS999", "081"};
    read.channelTags = {0, 1, 4, 4, 3};
    rig.panel.bind(*rig.config, *rig.recorder, 0, &read);
    QVERIFY(rig.panel.scriptFamily());
    // Entries of tag 0 (the media) are not offered; BS codes read as station names.
    const auto choices = rig.panel.choices();
    // Tag-0 entries are left out, and each choice's value is the entry's index in the list, 1 to
    // 4. BS101 is shown as a station name, while BS999 keeps its code.
    QCOMPARE(choices.size(), size_t(4));
    QCOMPARE(choices[0], std::make_pair(u("地上A NHK"), 1));
    QCOMPARE(choices[1], std::make_pair(u("BS-D  ＮＨＫ　ＢＳ１"), 2));
    QCOMPARE(choices[2], std::make_pair(u("BS-D  BS999"), 3));
    QCOMPARE(choices[3], std::make_pair(u("地上D 081"), 4));
    rig.panel.editRow(1);
    // Choice 1 is the BS101 entry, value 2. It goes into lineXd, and line is left at 0.
    emit rig.panel.dropDown().activated(1);
    QCOMPARE(rig.panel.rowLine(1).lineXd, 2);
    QCOMPARE(rig.panel.rowLine(1).line, 0);
    QVERIFY(rig.panel.rowText(1).contains(u("ＮＨＫ　ＢＳ１")));
    // The copy of the list outlives the one passed in.
    read.channelTexts.clear();
    QVERIFY(rig.panel.rowText(1).contains(u("ＮＨＫ　ＢＳ１")));
}

QTEST_MAIN(ChannelAssignmentTest)
#include "channel_assignment_test.moc"
