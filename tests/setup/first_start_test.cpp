// A first start (no "config.ini"): both main windows run the settings wizard in their
// creation. Walked to the end against the emulated guide sites and recorder, the
// answers are in "config.ini" at once and the window goes on to read the guide and the
// recorder; cancelled on any page, the program ends keeping nothing but the layout.

#include <QtTest>
#include <memory>

#include "app/guide_window.h"
#include "app/simple_window.h"
#include "app_seams.h"
#include "records/channel_table.h"
#include "records/list_columns.h"
#include "records/configuration.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "runtime/shared_objects.h"
#include "sim/guide_sim.h"
#include "views/guide_pane.h"
#include "views/programme_grid.h"
#include "wizard_walk.h"

namespace {

struct FirstStartRig {
    FirstStartRig() {
        data.copyShippedData();
        guide.start();
        data.pointGuideSitesAt(guide.baseUrl());
        answers.address = QStringLiteral("127.0.0.1:%1").arg(recorder->port());
    }
    ~FirstStartRig() { MainWindowBase::setSettingsDialogRunner(nullptr); }

    // The wizard is walked by `answers` (up to `stopAt`, then cancelled).
    void answerWith(const QString& stopAt = {}) {
        MainWindowBase::setSettingsDialogRunner(
            [this, stopAt](Configuration& copy, bool editMode, QWidget* parent) {
                ran = true;
                if (editMode) return false;
                SetupWizard wizard(copy, sharedWizardLinks(platform), parent);
                wizard.show();
                walked = walkWizard(wizard, answers, stopAt);
                reached = wizardAt(wizard);
                if (!stopAt.isEmpty())
                    QTest::mouseClick(&child<QPushButton>(wizard, "BtnCancel"), Qt::LeftButton);
                configWhileOpen = data.exists("config.ini");
                return wizard.result() == QDialog::Accepted;
            });
    }

    AppFixture data;
    QtSeams seams;
    Platform platform = seams.make(data.folder());
    GuideSim guide;
    std::unique_ptr<RecorderSim> recorder = startRecorder({});
    WizardAnswers answers;
    bool ran = false;
    bool walked = false;
    bool configWhileOpen = false;
    QString reached;
};

template <class Form>
std::unique_ptr<MainWindowBase> makeWindow(FirstStartRig& rig) {
    return std::make_unique<Form>(rig.platform, std::filesystem::path());
}

using WindowMaker = std::unique_ptr<MainWindowBase> (*)(FirstStartRig&);

}  // namespace

Q_DECLARE_METATYPE(WindowMaker)

class FirstStartTest : public QObject {
    Q_OBJECT
private slots:
    void walkedToTheEnd_data();
    void walkedToTheEnd();
    void cancelledOnAnyPage_data();
    void cancelledOnAnyPage();
    void aStartWithConfigRunsNoWizard();
    void startedAgainAfterACancel_data();
    void startedAgainAfterACancel();
    void whatIsAFirstStart_data();
    void whatIsAFirstStart();
};

void FirstStartTest::walkedToTheEnd_data() {
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("default window") << &makeWindow<GuideWindow>;
    QTest::newRow("simple window") << &makeWindow<SimpleWindow>;
}

void FirstStartTest::walkedToTheEnd() {
    QFETCH(WindowMaker, make);
    FirstStartRig rig;
    rig.answerWith();
    std::unique_ptr<MainWindowBase> form = make(rig);
    QVERIFY(rig.ran);
    QVERIFY(rig.walked);
    QVERIFY(!rig.configWhileOpen);
    QVERIFY(!form->firstStartCancelled());
    // Written at once, before the window is even shown.
    QVERIFY(rig.data.exists("config.ini"));
    SectionedText store;
    rig.data.loadConfig(store);
    QStringList names;
    for (int i = 0; i < store.count(); ++i) names << QString::fromStdString(store.name(i));
    QCOMPARE(names, (QStringList{"Root", "RDRate", "Channel", "RDConfig", "Genru"}));

    const KeyedRecord& root = *store.section("Root");
    QCOMPARE(root.readString("AddressCode", ""), SjisString("0013"));
    QCOMPARE(root.readInteger("UseTvAnalog", -1), 1);
    QCOMPARE(root.readInteger("UseBsDigital", -1), 0);
    QCOMPARE(root.readInteger("UseCsAnalog", -1), 1);
    QCOMPARE(root.readInteger("UseCsDigital", -1), 0);

    // The channels of Tokyo and of the CS analogue list; the first two and the last
    // (a CS analogue channel) shown.
    RecorderModels models;
    models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
    ChannelTable channels;
    QCOMPARE(channels.readSection(store.section("Channel")), int(kLoadDone));
    ChannelTable expected;
    rig.guide.addTvGuideChannels(expected, "0013", kKindTerrestrial);
    rig.guide.addCsAnalogChannels(expected);
    QCOMPARE(channels.count(), expected.count());
    int visible = 0;
    for (int i = 0; i < channels.count(); ++i) {
        const Channel& c = channels.item(i);
        QVERIFY2(expected.findByNameAndKind(c), c.name.c_str());
        const bool shown = i < 2 || i == channels.count() - 1;
        QCOMPARE(int(c.visible), shown ? 1 : 0);
        visible += c.visible;
        QVERIFY(c.mode == kKindTerrestrial || c.mode == kKindCsAnalog);
    }
    QCOMPARE(visible, 3);
    // The grid, made before the wizard from an empty table, shows the channels chosen.
    if (auto* guideWindow = dynamic_cast<GuideWindow*>(form.get())) {
        const GridColumns& columns = guideWindow->guidePane().programmeGrid().columns();
        QCOMPARE(columns.count(), visible);
        for (int i = 0; i < columns.count(); ++i)
            QVERIFY(channels.item(columns.item(i)).visible);
    }

    // One recorder: the emulated one, with a line per shown channel.
    Recorders recorders(models);
    QCOMPARE(recorders.readSection(store.section("RDConfig")), int(kLoadDone));
    QCOMPARE(recorders.count(), 1);
    const Recorder& r = recorders.item(0);
    QCOMPARE(r.name, SjisString("Living"));
    QCOMPARE(r.host, SjisString("http://127.0.0.1"));
    QCOMPARE(r.port, int(rig.recorder->port()));
    QCOMPARE(models.item(r.modelIndex).name, SjisString("RD-XS40"));
    QCOMPARE(r.user, SjisString("TOSHIBA"));
    QCOMPARE(int(r.enablePassword), 0);
    QCOMPARE(r.channels.count(), 3);
    const Channel& last = channels.item(channels.count() - 1);
    QCOMPARE(last.mode, int(kKindCsAnalog));
    const std::vector<std::pair<const Channel*, int>> lines = {
        {&channels.item(0), rig.answers.terrestrialLine},
        {&channels.item(1), 0},
        {&last, rig.answers.csAnalogInput}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(r.channels.item(i).name, lines[size_t(i)].first->name);
        QCOMPARE(r.channels.item(i).line, lines[size_t(i)].second);
    }
    QCOMPARE(r.lineCsAnalog, rig.answers.csAnalogInput);

    // Shown, the window reads the guide of the chosen area and the recorder's list.
    const size_t recorderBefore = rig.recorder->requestCount();
    const size_t guideBefore = rig.guide.server()->requestCount();
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder->requestCount() > recorderBefore, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.guide.server()->requestCount() > guideBefore, 15000);
    form->close();
}

void FirstStartTest::cancelledOnAnyPage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("login");
    for (const char* page :
         {"TabSheetStart", "TabSheetTvCh/TabSheetStart", "TabSheetTvCh/TabSheetChMode",
          "TabSheetTvCh/TabSheetAdr", "TabSheetTvCh/TabSheetTvCh", "TabSheetRdUsed",
          "TabSheetRdDef/TabSheetModel", "TabSheetRdDef/TabSheetName", "TabSheetRdDef/TabSheetUrl",
          "TabSheetRdDef/TabSheetPort", "TabSheetRdDef/TabSheetIDPassUse",
          "TabSheetRdDef/TabSheetIDPass", "TabSheetRdCh/TabSheetStart",
          "TabSheetRdCh/TabSheetTvSel", "TabSheetRdCh/TabSheetCsASel", "TabSheetStop"})
        QTest::newRow(page) << QString(page) << (QString(page).endsWith("IDPass"));
}

void FirstStartTest::cancelledOnAnyPage() {
    QFETCH(QString, page);
    QFETCH(bool, login);
    FirstStartRig rig;
    // The emulated recorder asks for no login; the walk only has to reach the page.
    rig.answers.login = login;
    rig.answerWith(page);
    {
        GuideWindow form(rig.platform, {});
        QVERIFY(rig.walked);
        QCOMPARE(rig.reached, page);
        QVERIFY(form.firstStartCancelled());
        QVERIFY(!form.isVisible());
        // Nothing is written while the program ends.
        QVERIFY(!rig.data.exists("config.ini"));
    }
    SectionedText store;
    rig.data.loadConfig(store);
    QCOMPARE(store.count(), 1);
    QCOMPARE(store.name(0), SjisString("Desktop"));
    QVERIFY(store.section("Desktop")->readString("TvProForm", "") != "");
}

void FirstStartTest::aStartWithConfigRunsNoWizard() {
    FirstStartRig rig;
    writeConfig(rig.data, {});
    rig.answerWith();
    GuideWindow form(rig.platform, {});
    QVERIFY(!rig.ran);
    QVERIFY(!form.firstStartCancelled());
}

namespace {
QStringList sectionNames(const AppFixture& data) {
    SectionedText store;
    data.loadConfig(store);
    QStringList names;
    for (int i = 0; i < store.count(); ++i) names << QString::fromStdString(store.name(i));
    return names;
}
}  // namespace

void FirstStartTest::startedAgainAfterACancel_data() { walkedToTheEnd_data(); }

// A cancelled wizard leaves "config.ini" with the layout alone: the next start is still a
// first start, until a wizard is accepted.
void FirstStartTest::startedAgainAfterACancel() {
    QFETCH(WindowMaker, make);
    FirstStartRig rig;
    for (int start = 1; start <= 2; ++start) {
        rig.ran = false;
        rig.answerWith("TabSheetStart");
        std::unique_ptr<MainWindowBase> form = make(rig);
        QVERIFY2(rig.ran, qPrintable(QString("start %1").arg(start)));
        QVERIFY(form->firstRun());
        QVERIFY(form->firstStartCancelled());
        form.reset();
        QCOMPARE(sectionNames(rig.data), QStringList{"Desktop"});
    }

    rig.ran = false;
    rig.answerWith();
    std::unique_ptr<MainWindowBase> accepted = make(rig);
    QVERIFY(rig.ran);
    QVERIFY(rig.walked);
    QVERIFY(!accepted->firstStartCancelled());
    // Saved at once, behind the layout kept from before.
    QCOMPARE(sectionNames(rig.data),
             (QStringList{"Desktop", "Root", "RDRate", "Channel", "RDConfig", "Genru"}));
    SectionedText store;
    rig.data.loadConfig(store);
    QCOMPARE(store.section("Root")->readString("AddressCode", ""), SjisString("0013"));
    accepted.reset();
    {
        // The same answers on a start that never saw a cancel keep the same configuration
        // (the recorder's section names the other rig's port).
        FirstStartRig straight;
        straight.answerWith();
        make(straight).reset();
        SectionedText other;
        straight.data.loadConfig(other);
        for (const char* name : {"Root", "RDRate", "Channel", "Genru"}) {
            QVERIFY2(other.section(name), name);
            QCOMPARE(store.section(name)->lines, other.section(name)->lines);
        }
    }

    rig.ran = false;
    rig.answerWith();
    std::unique_ptr<MainWindowBase> again = make(rig);
    QVERIFY(!rig.ran);
    QVERIFY(!again->firstRun());
    QVERIFY(!again->firstStartCancelled());
}

void FirstStartTest::whatIsAFirstStart_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("wizard");
    QTest::newRow("layout only") << QStringList{"[Desktop]", "TvProForm=0,0,800,600,0"} << true;
    QTest::newRow("empty file") << QStringList{} << true;
    QTest::newRow("no section header") << QStringList{"Root", "VisibleCM=1"} << true;
    // "[Root" names the section "Roo".
    QTest::newRow("cut header") << QStringList{"[Desktop]", "[Root", "VisibleCM=1"} << true;
    QTest::newRow("root after the layout")
        << QStringList{"[Desktop]", "TvProForm=0,0,800,600,0", "[Root]", "VisibleCM=1"} << false;
    QTest::newRow("root in lower case") << QStringList{"[root]", "VisibleCM=1"} << false;
    QTest::newRow("empty root") << QStringList{"[Root]"} << false;
}

void FirstStartTest::whatIsAFirstStart() {
    QFETCH(QStringList, lines);
    QFETCH(bool, wizard);
    FirstStartRig rig;
    std::vector<std::string> utf8;
    for (const QString& line : lines) utf8.push_back(line.toStdString());
    rig.data.writeSjis("config.ini", utf8);
    rig.answerWith("TabSheetStart");
    GuideWindow form(rig.platform, {});
    QCOMPARE(rig.ran, wizard);
    QCOMPARE(form.firstRun(), wizard);
    QCOMPARE(form.firstStartCancelled(), wizard);
}

QTEST_MAIN(FirstStartTest)
#include "first_start_test.moc"
