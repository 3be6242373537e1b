// The settings wizard on its own, against the emulated guide sites and recorder in this
// process: typed addresses and ports, the pages' rules, sites and a recorder that do not
// answer, and what the copy holds after each.

#include "setup/setup_wizard.h"

#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

#include "app_seams.h"
#include "base/field_date_time.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/settings_file.h"
#include "sim/guide_sim.h"
#include "ui/qt_text.h"
#include "wizard_walk.h"

namespace {

// Reads the system clock once; the rig keeps only the fields down to the minute from it.
DateTime today() {
    const DateTime now = SystemClock().now();
    return now;
}

// Builds one wizard over an empty temporary settings directory, the shipped definitions, a running
// guide emulation and an emulated recorder. Members are built in declaration order before the
// constructor body runs. So `dir` exists before `save` takes its path, and `recorder` is already
// listening when the body reads its port. `wizard` comes last, so it is destroyed first, before
// the configuration and emulations it was given.
struct WizardRig {
    WizardRig() {
        // Models and broadcast kinds are both read from these definitions, so this load must come
        // first.
        definitions.loadFromFile(std::string(TAVIMORA_SHIPPED_DATA) + "/define.ini");
        models.load(definitions);
        kinds.load(definitions);
        // Made here rather than as a plain member so it is built only after the models have been
        // loaded.
        config = std::make_unique<Configuration>(save, models, genres);
        // Started before its addresses are taken. Tests that stop and restart the guide copy the
        // fresh addresses into `sites` again.
        guide.start();
        sites = guide.sites();
        const DateTime t = today();
        // Seconds are dropped: only year to minute go into the wizard's notion of now.
        now = FieldDateTime(t.year, t.month, t.day, t.hour, t.minute);
        answers.address = QStringLiteral("127.0.0.1:%1").arg(recorder->port());
        // No parent widget, so the wizard is a top-level window owned only by this pointer.
        wizard = std::make_unique<SetupWizard>(*config,
                                               SetupWizardLinks{.dispatcher = seams.dispatcher,
                                                                .messages = seams.messages,
                                                                .now = now,
                                                                .sites = sites,
                                                                .kinds = kinds},
                                               nullptr);
        // Shown so that the isVisible checks in the tests can be true; Qt reports every child of a
        // hidden window as not visible.
        wizard->show();
    }
    QPushButton& button(const char* name) { return child<QPushButton>(*wizard, name); }
    QLabel& label(const char* name) { return child<QLabel>(*wizard, name); }
    // Walks with the rig's answers and stops on arrival at `page`, before anything on it is
    // touched.
    bool walkTo(const QString& page) { return ::walkWizard(*wizard, answers, page); }
    bool walkWizard() { return ::walkWizard(*wizard, answers); }

    // Declared first: `save` is built from its path, and being destroyed last, it removes the
    // directory and whatever was written there.
    QTemporaryDir dir;
    SettingsFile save{dir.path().toStdString()};
    SectionedText definitions;
    RecorderModels models;
    BroadcastKinds kinds;
    GenreMap genres;
    std::unique_ptr<Configuration> config;
    QtSeams seams;
    GuideSim guide;
    GuideSiteAddresses sites;
    FieldDateTime now;
    // Started during member initialisation, so its port is known before the wizard and the address
    // answer are made.
    std::unique_ptr<RecorderSim> recorder = startRecorder({});
    WizardAnswers answers;
    std::unique_ptr<SetupWizard> wizard;
};

}  // namespace

class SetupWizardTest : public QObject {
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
    void ports_data();
    void ports();
    void badInputKeepsThePage_data();
    void badInputKeepsThePage();
    void captionsAndFirstPage();
    void noKindNoNext();
    void areaSiteDownThenRetried();
    void areaSiteDownThenSkipped();
    void channelSiteDownKeepsTheTable();
    void recorderDoesNotAnswer();
    void answeringNoAddsNoRecorder();
    void loginPagesFollowTheAnswer();
    void pictures();
};

// Each row gives typed text, whether it is accepted, the host as stored, and the port. The stored
// host always carries a lower-case scheme, "http" when none was typed, and drops any port and
// trailing slash. Port 0 stands for none typed. Refused rows expect an empty host and port 0.
void SetupWizardTest::addresses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("address alone") << "192.168.0.10" << true << "http://192.168.0.10" << 0;
    QTest::newRow("name alone") << "rd-xs40" << true << "http://rd-xs40" << 0;
    QTest::newRow("with scheme") << "http://192.168.0.10" << true << "http://192.168.0.10" << 0;
    QTest::newRow("scheme in capitals") << "HTTP://rd" << true << "http://rd" << 0;
    QTest::newRow("https") << "https://rd" << true << "https://rd" << 0;
    QTest::newRow("with a port") << "192.168.0.10:8080" << true << "http://192.168.0.10" << 8080;
    QTest::newRow("scheme, port and slash") << "http://rd:8080/" << true << "http://rd" << 8080;
    QTest::newRow("blanks around") << "  192.168.0.10 " << true << "http://192.168.0.10" << 0;
    QTest::newRow("blank inside") << "192.168. 0.10" << false << "" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("only blanks") << "   " << false << "" << 0;
    QTest::newRow("scheme only") << "http://" << false << "" << 0;
    QTest::newRow("other scheme") << "ftp://rd" << false << "" << 0;
    QTest::newRow("a path") << "http://rd/index.htm" << false << "" << 0;
    QTest::newRow("port out of range") << "rd:70000" << false << "" << 0;
    QTest::newRow("port not a number") << "rd:http" << false << "" << 0;
    QTest::newRow("port only") << ":8080" << false << "" << 0;
}

// The text goes through Shift JIS both ways, as the wizard stores it; an error message must be
// present exactly when the address is refused.
void SetupWizardTest::addresses() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);
    const RecorderAddress a = parseRecorderAddress(toSjis(typed));
    QCOMPARE(a.ok, ok);
    QCOMPARE(fromSjis(a.host), host);
    QCOMPARE(a.port, port);
    QCOMPARE(a.error.empty(), ok);
}

// The rows expect 80 whenever no port is taken. Only numbers outside 1 to 65535 are refused; text
// that is not a number, empty text and the very long digit string are accepted with 80.
void SetupWizardTest::ports_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("port");
    QTest::newRow("80") << "80" << true << 80;
    QTest::newRow("8080 with blanks") << " 8080 " << true << 8080;
    QTest::newRow("highest") << "65535" << true << 65535;
    QTest::newRow("not a number") << "abc" << true << 80;
    QTest::newRow("empty") << "" << true << 80;
    QTest::newRow("zero") << "0" << false << 80;
    QTest::newRow("too high") << "65536" << false << 80;
    QTest::newRow("negative") << "-1" << false << 80;
    QTest::newRow("very long") << "99999999999999" << true << 80;
}

// As for addresses, the error text is empty exactly when the port is accepted.
void SetupWizardTest::ports() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, port);
    const RecorderPort p = parseRecorderPort(toSjis(typed));
    QCOMPARE(p.ok, ok);
    QCOMPARE(p.port, port);
    QCOMPARE(p.error.empty(), ok);
}

// Each row names the page as wizardAt reports it, the line edit by object name, the text typed,
// and whether Next is then enabled. The last two columns are the host and port the wizard's
// recorder must hold afterwards. An empty host is not checked, and -1 means the emulated
// recorder's port.
void SetupWizardTest::badInputKeepsThePage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // All three are part pages of TabSheetRdDef. From the rows, the name page comes before the
    // address page and the address page before the port page.
    const QString url = "TabSheetRdDef/TabSheetUrl";
    const QString portPage = "TabSheetRdDef/TabSheetPort";
    const QString name = "TabSheetRdDef/TabSheetName";
    // The model page set the address to "http://RD-XS40"; -1: the port stays the one
    // the recorder had (80).
    QTest::newRow("address with scheme") << url << "EditHost"
                                         << "http://10.0.0.5" << true << "http://10.0.0.5" << 80;
    QTest::newRow("address without scheme") << url << "EditHost"
                                            << "10.0.0.5" << true << "http://10.0.0.5" << 80;
    QTest::newRow("address with port") << url << "EditHost"
                                       << "10.0.0.5:8080" << true << "http://10.0.0.5" << 8080;
    QTest::newRow("address with spaces") << url << "EditHost"
                                         << "10.0 .0.5" << false << "http://RD-XS40" << 80;
    QTest::newRow("address emptied") << url << "EditHost"
                                     << "" << false << "http://RD-XS40" << 80;
    QTest::newRow("port in range") << portPage << "EditPort"
                                   << "8080" << true << "" << 8080;
    QTest::newRow("port not a number") << portPage << "EditPort"
                                       << "abc" << true << "" << 80;
    QTest::newRow("port zero") << portPage << "EditPort"
                               << "0" << false << "" << -1;
    QTest::newRow("port too high") << portPage << "EditPort"
                                   << "65536" << false << "" << -1;
    QTest::newRow("name given") << name << "EditName"
                                << "Den" << true << "" << 80;
    QTest::newRow("name empty") << name << "EditName"
                                << "" << false << "" << 80;
    QTest::newRow("name of blanks") << name << "EditName"
                                    << "   " << false << "" << 80;
}

// A fresh rig per row walks to the page and replaces the field's text by key presses. Next must
// then be enabled exactly when the row says the input is accepted.
void SetupWizardTest::badInputKeepsThePage() {
    QFETCH(QString, page);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(bool, next);
    QFETCH(QString, host);
    QFETCH(int, port);
    WizardRig rig;
    QVERIFY(rig.walkTo(page));
    // The column holds the edit's object name; child looks it up as a C string.
    typeInto(child<QLineEdit>(*rig.wizard, edit.toLatin1().constData()), typed);
    QCOMPARE(rig.button("BtnNext").isEnabled(), next);
    // The name page shows no error label, so only the address and port pages are checked for one.
    if (edit != "EditName") {
        // A refused input says why, under the field.
        QLabel& error = rig.label(edit == "EditHost" ? "LabelHostError" : "LabelPortError");
        QCOMPARE(error.isVisible(), !next);
        QCOMPARE(error.text().isEmpty(), next);
    }
    // "次へ >>" does nothing while refused: the page stays.
    rig.wizard->next();
    // The page must stay exactly when the input was refused, and move on otherwise.
    QCOMPARE(wizardAt(*rig.wizard) == page, !next);
    Recorder* recorder = rig.wizard->recorder();
    QVERIFY(recorder);
    if (!host.isEmpty()) QCOMPARE(fromSjis(recorder->host), host);
    // On the port page, the walk has already passed the address page, typing the emulated
    // recorder's address with its port. A refused port therefore leaves that port, which is what
    // -1 compares against.
    QCOMPARE(recorder->port, port == -1 ? int(rig.recorder->port()) : port);
}

// Checks the captions of the window and its four buttons, that the wizard opens on TabSheetStart
// with only Next enabled, and that the kind list holds four rows.
void SetupWizardTest::captionsAndFirstPage() {
    WizardRig rig;
    QCOMPARE(rig.wizard->windowTitle(), u("設定ウイザード"));
    QCOMPARE(rig.button("BtnNext").text(), u("次へ >>"));
    QCOMPARE(rig.button("BtnBack").text(), u("<< 戻る"));
    QCOMPARE(rig.button("BtnFinish").text(), u("設定終了"));
    QCOMPARE(rig.button("BtnCancel").text(), u("キャンセル"));
    QCOMPARE(wizardAt(*rig.wizard), QString("TabSheetStart"));
    QVERIFY(rig.button("BtnNext").isEnabled());
    QVERIFY(!rig.button("BtnBack").isEnabled());
    QVERIFY(!rig.button("BtnFinish").isEnabled());
    auto& kinds = child<QListWidget>(*rig.wizard, "ListKinds");
    QCOMPARE(kinds.count(), 4);
    QCOMPARE(kinds.item(0)->text(), u("地上波アナログ"));
}

// On arrival no kind is ticked, because walkTo stops before the walk's own ticking. Next needs at
// least one ticked row. Ticking row 1 writes useBsDigital into the configuration at once, without
// pressing Next, and unticking clears it again.
void SetupWizardTest::noKindNoNext() {
    WizardRig rig;
    QVERIFY(rig.walkTo("TabSheetTvCh/TabSheetChMode"));
    auto& kinds = child<QListWidget>(*rig.wizard, "ListKinds");
    QVERIFY(!rig.button("BtnNext").isEnabled());
    kinds.item(1)->setCheckState(Qt::Checked);
    QVERIFY(rig.button("BtnNext").isEnabled());
    QCOMPARE(int(rig.config->useBsDigital), 1);
    kinds.item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(!rig.button("BtnNext").isEnabled());
    QCOMPARE(int(rig.config->useBsDigital), 0);
}

// With the guide stopped before the walk, reading the areas fails. Within 15 seconds the status
// label must name the site and offer a retry, with Retry and Skip shown, Next disabled and Back
// still enabled.
void SetupWizardTest::areaSiteDownThenRetried() {
    WizardRig rig;
    rig.guide.stop();
    QVERIFY(rig.walkTo("TabSheetTvCh/TabSheetAdrGet"));
    QLabel& error = rig.label("LabelAreaStatus");
    QTRY_VERIFY_WITH_TIMEOUT(error.isVisible(), 15000);
    QVERIFY(error.text().contains(u("ON TV JAPAN")));
    QVERIFY(error.text().contains(u("再試行")));
    QVERIFY(rig.button("BtnAreaRetry").isVisible());
    QVERIFY(rig.button("BtnAreaSkip").isVisible());
    QVERIFY(!rig.button("BtnNext").isEnabled());
    QVERIFY(rig.button("BtnBack").isEnabled());
    // The window stayed live all along: it answers clicks.
    QCOMPARE(wizardAt(*rig.wizard), QString("TabSheetTvCh/TabSheetAdrGet"));
    rig.guide.start();
    rig.sites = rig.guide.sites();
    QTest::mouseClick(&rig.button("BtnAreaRetry"), Qt::LeftButton);
    // Checked straight after the click, without waiting: the retry hides the old error before
    // reading again.
    QVERIFY(error.isHidden());
    // A successful read moves on by itself to the area page, which must then list areas. The rest
    // of the walk must reach the end.
    QTRY_COMPARE_WITH_TIMEOUT(wizardAt(*rig.wizard), QString("TabSheetTvCh/TabSheetAdr"), 15000);
    QVERIFY(child<QListWidget>(*rig.wizard, "ListAreas").count() > 0);
    QVERIFY(rig.walkWizard());
}

// Skip goes at once to the area page with an empty area list. An area code can then only be typed.
void SetupWizardTest::areaSiteDownThenSkipped() {
    WizardRig rig;
    rig.guide.stop();
    QVERIFY(rig.walkTo("TabSheetTvCh/TabSheetAdrGet"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.button("BtnAreaSkip").isVisible(), 15000);
    QTest::mouseClick(&rig.button("BtnAreaSkip"), Qt::LeftButton);
    QCOMPARE(wizardAt(*rig.wizard), QString("TabSheetTvCh/TabSheetAdr"));
    QCOMPARE(child<QListWidget>(*rig.wizard, "ListAreas").count(), 0);
    // The code can be typed instead; four digits or nothing.
    QVERIFY(!rig.button("BtnNext").isEnabled());
    // Three digits leave Next disabled; four enable it, and "0013" is written into addressCode
    // before Next is pressed.
    typeInto(child<QLineEdit>(*rig.wizard, "EditAreaCode"), "013");
    QVERIFY(!rig.button("BtnNext").isEnabled());
    typeInto(child<QLineEdit>(*rig.wizard, "EditAreaCode"), "0013");
    QVERIFY(rig.button("BtnNext").isEnabled());
    QCOMPARE(rig.config->addressCode, SjisString("0013"));
    // The guide site is back for the channels.
    rig.guide.start();
    rig.sites = rig.guide.sites();
    // Next reads the channels from the restarted site; reaching the channel list can take up to 30
    // seconds.
    rig.wizard->next();
    QTRY_COMPARE_WITH_TIMEOUT(wizardAt(*rig.wizard), QString("TabSheetTvCh/TabSheetTvCh"), 30000);
}

// Only the first kind is ticked in the walk, and a channel already sits in the table before the
// wizard reads any. The guide then drops every connection while the channels are read.
void SetupWizardTest::channelSiteDownKeepsTheTable() {
    WizardRig rig;
    // What an earlier run chose: it must come back whole when the reading fails.
    rig.answers.kinds = {0};
    Channel& kept = rig.config->channels.add();
    kept.name = "Kept";
    kept.visible = 1;
    QVERIFY(rig.walkTo("TabSheetTvCh/TabSheetAdr"));
    rig.guide.setDropConnections(true);
    typeInto(child<QLineEdit>(*rig.wizard, "EditAreaCode"), "0013");
    rig.wizard->next();
    QLabel& error = rig.label("LabelChannelStatus");
    // Up to 60 seconds for the failed reading to show its status; the progress memo must also
    // carry the failure line.
    QTRY_VERIFY_WITH_TIMEOUT(error.isVisible(), 60000);
    QVERIFY(error.text().contains(u("ON TV JAPAN")));
    QVERIFY(child<QPlainTextEdit>(*rig.wizard, "MemoProgress")
                .toPlainText()
                .contains(u("ON TV JAPANのチャンネルデータを取得できませんでした。")));
    QVERIFY(!rig.button("BtnNext").isEnabled());
    // The failed reading left the table as it was: still the one channel, under its name.
    QCOMPARE(rig.config->channels.count(), 1);
    QCOMPARE(rig.config->channels.item(0).name, SjisString("Kept"));
    // Again, with the site answering.
    rig.guide.setDropConnections(false);
    // With connections answered again, a retry must reach the channel list. It must log success
    // and leave more than the kept channel in the table.
    QTest::mouseClick(&rig.button("BtnChannelRetry"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(wizardAt(*rig.wizard), QString("TabSheetTvCh/TabSheetTvCh"), 30000);
    QVERIFY(child<QPlainTextEdit>(*rig.wizard, "MemoProgress")
                .toPlainText()
                .contains(u("ON TV JAPANのチャンネルデータを正常に取得しました。")));
    QVERIFY(rig.config->channels.count() > 1);
}

// With the emulated recorder down before the walk, reading it on TabSheetRdCh/TabSheetStart must
// give up within 30 seconds. It must show Retry and a status naming the full address, with its
// port, that did not answer.
void SetupWizardTest::recorderDoesNotAnswer() {
    WizardRig rig;
    rig.recorder->down();
    QVERIFY(rig.walkTo("TabSheetRdCh/TabSheetStart"));
    QPushButton& retry = rig.button("BtnRdRetry");
    QTRY_VERIFY_WITH_TIMEOUT(retry.isVisible(), 30000);
    QLabel& status = rig.label("LabelRdStatus");
    QVERIFY(status.text().contains(u("応答がありませんでした")));
    QVERIFY(status.text().contains(QString("http://127.0.0.1:%1").arg(rig.recorder->port())));
    QVERIFY(!rig.button("BtnNext").isEnabled());
    // Next stays disabled and a direct next() keeps the page.
    rig.wizard->next();
    QCOMPARE(wizardAt(*rig.wizard), QString("TabSheetRdCh/TabSheetStart"));
    // Nothing of the recorder left the copy, and nothing but the copy was touched.
    QCOMPARE(rig.config->recorders.count(), 1);
    QVERIFY(!QFile::exists(rig.dir.filePath("config.ini")));
    // Back to the recorder's pages to check the address, or retried once it is up.
    QVERIFY(rig.button("BtnBack").isEnabled());
    // Once the recorder is back, a retry must enable Next within 30 seconds and hide Retry. The
    // walk must then finish with the dialog accepted.
    rig.recorder->up();
    QTest::mouseClick(&retry, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig.button("BtnNext").isEnabled(), 30000);
    QVERIFY(retry.isHidden());
    QVERIFY(rig.walkWizard());
    QCOMPARE(rig.wizard->result(), int(QDialog::Accepted));
}

// Arriving at the model page after answering yes has added one recorder to the configuration.
// Going back from there lands on the yes/no page itself.
void SetupWizardTest::answeringNoAddsNoRecorder() {
    WizardRig rig;
    QVERIFY(rig.walkTo("TabSheetRdDef/TabSheetModel"));
    QCOMPARE(rig.config->recorders.count(), 1);
    // Back to the question, then "no": the recorder goes again.
    QVERIFY(rig.button("BtnBack").isEnabled());
    rig.wizard->back();
    QCOMPARE(wizardAt(*rig.wizard), QString("TabSheetRdUsed"));
    // With "no", the walk on to TabSheetStop must leave no recorder in the configuration and none
    // in the wizard. The wizard must still finish accepted.
    rig.answers.recorder = false;
    QVERIFY(rig.walkTo("TabSheetStop"));
    QCOMPARE(rig.config->recorders.count(), 0);
    QVERIFY(!rig.wizard->recorder());
    QVERIFY(rig.walkWizard());
    QCOMPARE(rig.wizard->result(), int(QDialog::Accepted));
}

// Yes on the login question leads to the login page and sets enablePassword. Next there needs both
// a user and a password: it is enabled after typing "pw" and disabled again once the user is
// emptied.
void SetupWizardTest::loginPagesFollowTheAnswer() {
    WizardRig rig;
    QVERIFY(rig.walkTo("TabSheetRdDef/TabSheetIDPassUse"));
    QTest::mouseClick(&child<QRadioButton>(*rig.wizard, "RadioIdYes"), Qt::LeftButton);
    rig.wizard->next();
    QCOMPARE(wizardAt(*rig.wizard), QString("TabSheetRdDef/TabSheetIDPass"));
    QCOMPARE(int(rig.wizard->recorder()->enablePassword), 1);
    // The model page put in "TOSHIBA"; a password is still wanted.
    QCOMPARE(child<QLineEdit>(*rig.wizard, "EditUser").text(), QString("TOSHIBA"));
    QVERIFY(!rig.button("BtnNext").isEnabled());
    typeInto(child<QLineEdit>(*rig.wizard, "EditPassword"), "pw");
    QVERIFY(rig.button("BtnNext").isEnabled());
    typeInto(child<QLineEdit>(*rig.wizard, "EditUser"), "");
    QVERIFY(!rig.button("BtnNext").isEnabled());
    rig.wizard->back();
    QCOMPARE(wizardAt(*rig.wizard), QString("TabSheetRdDef/TabSheetIDPassUse"));
    // The answer is written as soon as No is clicked, checked before Next is pressed.
    QTest::mouseClick(&child<QRadioButton>(*rig.wizard, "RadioIdNo"), Qt::LeftButton);
    QCOMPARE(int(rig.wizard->recorder()->enablePassword), 0);
    rig.wizard->next();
    // No login: straight on to the recorder's channels.
    QCOMPARE(rig.wizard->pageName(), QString("TabSheetRdCh"));
}

// Each page as a user sees it, into $TAVIMORA_SHOTS_DIR (only when that is set).
void SetupWizardTest::pictures() {
    // Each shot gets a fresh rig, so every picture starts from the same empty settings and running
    // emulations. `before` runs ahead of the walk, for instance to stop the guide. `prepare` runs
    // on the page before the grab.
    const QString dir = qEnvironmentVariable("TAVIMORA_SHOTS_DIR");
    if (dir.isEmpty()) QSKIP("TAVIMORA_SHOTS_DIR is not set");
    struct Shot {
        const char* file;
        const char* page;
        std::function<void(WizardRig&)> prepare;
        std::function<void(WizardRig&)> before = {};
    };
    auto tick = [](WizardRig& rig) {
        auto& kinds = child<QListWidget>(*rig.wizard, "ListKinds");
        // Ticks rows 0 and 2, the same kinds the walk ticks by default.
        for (int i : {0, 2}) kinds.item(i)->setCheckState(Qt::Checked);
    };
    auto typeArea = [](WizardRig& rig) {
        typeInto(child<QLineEdit>(*rig.wizard, "EditAreaCode"), "0013");
    };
    const std::vector<Shot> shots = {
        {"01-start", "TabSheetStart", {}},
        {"02-channels-start", "TabSheetTvCh/TabSheetStart", {}},
        {"03-kinds", "TabSheetTvCh/TabSheetChMode", tick},
        {"04-area-site-down", "TabSheetTvCh/TabSheetAdrGet",
         [](WizardRig& rig) {
             // The status label shows once the area reading against the stopped guide has failed.
             QVERIFY(
                 QTest::qWaitFor([&] { return rig.label("LabelAreaStatus").isVisible(); }, 15000));
         },
         [](WizardRig& rig) { rig.guide.stop(); }},
        {"05-area", "TabSheetTvCh/TabSheetAdr", typeArea},
        {"06-channel-site-down", "TabSheetTvCh/TabSheetAdr",
         [typeArea](WizardRig& rig) {
             // The walk stops on the area page. The code is typed and connections dropped, then
             // Next starts the channel reading that is meant to fail.
             typeArea(rig);
             rig.guide.setDropConnections(true);
             rig.wizard->next();
             QVERIFY(QTest::qWaitFor([&] { return rig.label("LabelChannelStatus").isVisible(); },
                                     60000));
         }},
        {"07-channels", "TabSheetTvCh/TabSheetTvCh",
         [](WizardRig& rig) {
             auto& list = child<QListWidget>(*rig.wizard, "ListChannels");
             for (int i : {0, 1, 2}) list.item(i)->setCheckState(Qt::Checked);
         }},
        {"08-recorder-used", "TabSheetRdUsed", {}},
        {"09-model", "TabSheetRdDef/TabSheetModel", {}},
        {"10-name", "TabSheetRdDef/TabSheetName", {}},
        {"11-address-refused", "TabSheetRdDef/TabSheetUrl",
         [](WizardRig& rig) {
             typeInto(child<QLineEdit>(*rig.wizard, "EditHost"), "192.168. 0.10");
         }},
        {"12-port-refused", "TabSheetRdDef/TabSheetPort",
         [](WizardRig& rig) { typeInto(child<QLineEdit>(*rig.wizard, "EditPort"), "70000"); }},
        {"13-login-used", "TabSheetRdDef/TabSheetIDPassUse", {}},
        {"14-login", "TabSheetRdDef/TabSheetIDPass", {}},
        {"15-recorder-read", "TabSheetRdCh/TabSheetStart",
         [](WizardRig& rig) {
             QVERIFY(QTest::qWaitFor([&] { return rig.button("BtnNext").isEnabled(); }, 30000));
         }},
        {"16-recorder-down", "TabSheetRdCh/TabSheetStart",
         [](WizardRig& rig) {
             QVERIFY(QTest::qWaitFor([&] { return rig.button("BtnRdRetry").isVisible(); }, 30000));
         },
         [](WizardRig& rig) { rig.recorder->down(); }},
        {"17-terrestrial-assignment", "TabSheetRdCh/TabSheetTvSel",
         [](WizardRig& rig) {
             auto& panel = child<ChannelAssignmentPanel>(*rig.wizard, "PanelTv");
             // Chooses the item whose data is 4 for the first row, then calls editRow on the
             // second row before the grab.
             panel.editRow(0);
             emit panel.dropDown().activated(panel.dropDown().findData(4));
             panel.editRow(1);
         }},
        {"18-cs-analogue-assignment", "TabSheetRdCh/TabSheetCsASel", {}},
        {"19-stop", "TabSheetStop", {}},
    };
    for (const Shot& shot : shots) {
        WizardRig rig;
        // The walk answers yes to the login question only when the shot's page ends in "IDPass".
        // "TabSheetRdDef/TabSheetIDPass" does, "TabSheetRdDef/TabSheetIDPassUse" does not.
        rig.answers.login = QString(shot.page).endsWith("IDPass");
        if (shot.before) shot.before(rig);
        QVERIFY2(rig.walkTo(shot.page), shot.file);
        if (shot.prepare) shot.prepare(rig);
        // Fifty milliseconds of event processing let pending repaints land before the window is
        // rendered.
        QTest::qWait(50);
        // grab() renders the whole wizard; the picture is saved as a PNG named after the shot.
        QVERIFY(rig.wizard->grab().save(dir + "/" + shot.file + ".png"));
    }
}

// Creates the application and runs every private slot in turn. The moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(SetupWizardTest)
#include "setup_wizard_test.moc"
