// The backup tool's window: file choice, the execute button's rules, the file dialogs,
// and whole runs against an emulated recorder in this process.

#include "views/backup_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app_fixture.h"
#include "app_seams.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/recorder_tab.h"
#include "widget_support.h"

namespace fs = std::filesystem;

namespace {

// The title of each row, or the text of the line that says there are none.
QStringList lines(const ReservationTableView& box) {
    QStringList lines;
    // The title is the last column; when the box shows its empty line, that single row carries the
    // "no reservations" text instead.
    for (int i = 0; i < box.rowCount(); ++i) lines << box.rowTexts(i).last();
    return lines;
}

// A reservation file with these titles.
void writeReservations(const fs::path& file, const std::vector<const char*>& titles) {
    // The first reservation runs from 08:00 to 09:00 and each next one an hour later, all on
    // channel "4" on 2026/12/12; the second thus lists as 09:00-10:00.
    ReservationList list;
    int hour = 8;
    for (const char* title : titles) {
        Reservation& r = list.add();
        r.title = J(title);
        r.channelValue = "4";
        r.setDateFromList("2026/12/12");
        r.dateTimeStart.hour = hour++;
        r.dateTimeStop.hour = hour;
    }
    // QVERIFY inside this helper returns from the helper only; the calling test goes on.
    QVERIFY(list.saveToFile(file));
}

struct BackupRig {
    BackupRig() {
        // The window reads its recorder models from the folder's define.ini, so the shipped data
        // must be there before it is built.
        data.copyShippedData();
        form = std::make_unique<BackupWindow>(seams.make(data.folder()), fs::path());
        // The window reports its steps through this progress window, which the tests check for
        // visibility.
        form->setProgressForm(&proc);
        form->show();
    }
    fs::path file(const char* name) const { return data.folder() / name; }

    // Members are destroyed in reverse order, so the window goes first, while the seams, the
    // progress window and the folder it uses still exist.
    AppFixture data;
    QtSeams seams;
    ProgressWindow proc;
    std::unique_ptr<BackupWindow> form;
};

}  // namespace

class BackupFormTest : public QObject {
    Q_OBJECT
private slots:
    // Action 0 saves from the recorder to a file, 1 loads a file as new and 2 loads it in
    // addition: a save needs a target file and a model on the source side, a load needs a source
    // file with reservations and a model on the target side.
    void executeEnablingRules_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("model");      // the side's model combo keeps a selection
        QTest::addColumn<QString>("source");  // "", "empty", "two": the file chosen as source
        QTest::addColumn<QString>("target");  // "", "new", "two": the file chosen as target
        QTest::addColumn<bool>("enabled");
        QTest::newRow("save, nothing chosen") << 0 << true << ""
                                              << "" << false;
        QTest::newRow("save to a new file") << 0 << true << ""
                                            << "new" << true;
        QTest::newRow("save over a file") << 0 << true << ""
                                          << "two" << true;
        QTest::newRow("save without a model") << 0 << false << ""
                                              << "new" << false;
        QTest::newRow("save, only a source file") << 0 << true << "two"
                                                  << "" << false;
        QTest::newRow("load as new") << 1 << true << "two"
                                     << "" << true;
        QTest::newRow("load in addition") << 2 << true << "two"
                                          << "" << true;
        QTest::newRow("load an empty file") << 1 << true << "empty"
                                            << "" << false;
        QTest::newRow("load without a file") << 2 << true << ""
                                             << "new" << false;
        QTest::newRow("load without a model") << 2 << false << "two"
                                              << "" << false;
    }
    void executeEnablingRules() {
        QFETCH(int, action);
        QFETCH(bool, model);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, enabled);
        BackupRig rig;
        BackupWindow& form = *rig.form;
        // Nothing is chosen yet, so the button starts disabled in every row.
        QVERIFY(!form.btnExecute().isEnabled());
        form.cBoxAction().setCurrentIndex(action);
        // Clears the model on the side that talks to the recorder: the source for a save, the
        // target for a load.
        if (!model) (action == 0 ? form.source() : form.target()).cBoxModel->setCurrentIndex(-1);
        writeReservations(rig.file("two.rdr"), {"朝ドラ", "映画"});
        writeReservations(rig.file("empty.rdr"), {});
        // Choosing the file after setting the action and model lets the rules be checked with
        // everything in place.
        if (!source.isEmpty()) form.chooseSourceFile(rig.file(qPrintable(source + ".rdr")));
        if (!target.isEmpty()) form.chooseTargetFile(rig.file(qPrintable(target + ".rdr")));
        QCOMPARE(form.btnExecute().isEnabled(), enabled);
    }

    void withoutModelsNothingEnables() {
        AppFixture data;
        data.copyShippedData();
        // define.ini is overwritten with an empty "[RD]" section, so no models load and neither
        // side's combo has a selection.
        data.writeSjis("define.ini", {"[RD]"});
        QtSeams seams;
        BackupWindow form(seams.make(data.folder()), {});
        form.show();
        QCOMPARE(form.source().cBoxModel->currentIndex(), -1);
        QCOMPARE(form.target().cBoxModel->currentIndex(), -1);
        form.chooseTargetFile(data.folder() / "new.rdr");
        // Even with a target file chosen, no model means no run.
        QVERIFY(!form.btnExecute().isEnabled());
    }

    void recorderFieldsStartFromTheFirstConfiguredRecorder() {
        AppFixture data;
        data.copyShippedData();
        // Port 8080 is joined to the host in the address field, and EnablePassword=1 checks the
        // security box.
        writeConfig(data, {"Name=居間,Host=http://127.0.0.1,MatineCode=RD-XS40,Port=8080,"
                           "EnablePassword=1,User=TOSHIBA,Password=pw"});
        QtSeams seams;
        BackupWindow form(seams.make(data.folder()), {});
        form.show();
        // Both sides start from the same first recorder entry.
        for (const BackupWindow::Side* side : {&form.source(), &form.target()}) {
            QCOMPARE(side->cBoxModel->currentText(), QStringLiteral("RD-XS40"));
            QCOMPARE(side->editAddress->text(), QStringLiteral("http://127.0.0.1:8080"));
            QCOMPARE(side->editUser->text(), QStringLiteral("TOSHIBA"));
            QCOMPARE(side->editPassword->text(), QStringLiteral("pw"));
            QVERIFY(side->checkSecurity->isChecked());
        }
    }

    void chosenFilesAreListed() {
        BackupRig rig;
        BackupWindow& form = *rig.form;
        writeReservations(rig.file("empty.rdr"), {});
        form.chooseSourceFile(rig.file("empty.rdr"));
        QCOMPARE(form.source().labelFile->text(), QStringLiteral("empty.rdr"));
        // An empty file lists one row carrying the "no reservations" text, and the box reports
        // showsEmptyLine.
        QCOMPARE(lines(*form.source().listFile), QStringList{u("予約情報はありません")});
        QVERIFY(form.source().listFile->showsEmptyLine());

        writeReservations(rig.file("two.rdr"), {"朝ドラ", "映画"});
        form.chooseSourceFile(rig.file("two.rdr"));
        QCOMPARE(form.fromFileItems().count(), 2);
        QVERIFY(!form.source().listFile->showsEmptyLine());
        QCOMPARE(lines(*form.source().listFile), (QStringList{u("朝ドラ"), u("映画")}));
        // The second reservation of writeReservations: date with weekday, 09:00-10:00, channel
        // "4", then the title.
        QCOMPARE(
            form.source().listFile->rowTexts(1),
            (QStringList{u("  "), u("R1"), u("12/12(土)"), u("09:00-10:00"), u("4"), u("映画")}));

        // A target that does not exist yet lists nothing; one that exists is shown.
        form.chooseTargetFile(rig.file("new.rdr"));
        // Choosing a target that does not exist yet names it but neither lists anything nor
        // creates the file.
        QCOMPARE(form.target().labelFile->text(), QStringLiteral("new.rdr"));
        QCOMPARE(form.target().listFile->rowCount(), 0);
        QVERIFY(!fs::exists(rig.file("new.rdr")));
        form.chooseTargetFile(rig.file("two.rdr"));
        QCOMPARE(form.target().listFile->rowCount(), 2);
        form.chooseTargetFile(rig.file("empty.rdr"));
        QCOMPARE(lines(*form.target().listFile), QStringList{u("予約情報はありません")});
        // None of these choices raised a message box.
        QVERIFY(rig.seams.messages.shown.empty());

        // Something else than a reservation file is said to be one.
        rig.data.writeSjis("notes.rdr", {"メモ"});
        // A file that cannot be read as reservations lists as empty and raises a warning naming
        // the file.
        form.chooseSourceFile(rig.file("notes.rdr"));
        QCOMPARE(lines(*form.source().listFile), QStringList{u("予約情報はありません")});
        QVERIFY(rig.seams.messages.has(MsgKind::Warning,
                                       J("予約情報ファイル「notes.rdr」を読み込めませんでした。")));
    }

    void fileDialogs() {
        for (bool save : {false, true}) {
            // Without a parent; a save dialog takes any file name, an open dialog only an existing
            // one.
            auto dialog = BackupWindow::buildFileDialog(nullptr, save);
            QCOMPARE(dialog->acceptMode(),
                     save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            QCOMPARE(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            QCOMPARE(dialog->nameFilters(), QStringList{u("ＲＤ予約情報 (*.rdr)")});
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("rdr"));
            // A save dialog still asks before overwriting a file.
            QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
        }
    }

    void addressesSplitIntoHostAndPort_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("model name") << "http://RD-XS40" << QByteArray("http://RD-XS40") << 80;
        QTest::newRow("with port")
            << "http://127.0.0.1:8080" << QByteArray("http://127.0.0.1") << 8080;
        QTest::newRow("trailing path") << " http://rd:81/x/ " << QByteArray("http://rd") << 81;
        QTest::newRow("no scheme") << "192.168.0.5" << QByteArray("http://192.168.0.5") << 80;
        QTest::newRow("not a port") << "http://rd:abc" << QByteArray("http://rd:abc") << 80;
        QTest::newRow("IPv6") << "http://[::1]" << QByteArray("http://[::1]") << 80;
        QTest::newRow("IPv6 with port") << "http://[::1]:81" << QByteArray("http://[::1]") << 81;
    }
    void addressesSplitIntoHostAndPort() {
        QFETCH(QString, address);
        QFETCH(QByteArray, host);
        QFETCH(int, port);
        SjisString gotHost;
        int gotPort = 0;
        BackupWindow::splitAddress(address, gotHost, gotPort);
        QCOMPARE(QByteArray::fromStdString(gotHost), host);
        QCOMPARE(gotPort, port);
    }

    void saveRunWritesTheFile() {
        // Three reservations at 08:15, 21:15 and 22:15 on channels 1, 6 and 4.
        auto sim =
            startRecorder({seed("朝ドラ", 8, "1"), seed("映画", 21, "6"), seed("深夜", 22, "4")});
        BackupRig rig;
        BackupWindow& form = *rig.form;
        const auto& source = form.source();
        // The model index comes from the model list shared by the program.
        source.cBoxModel->setCurrentIndex(shared().models->indexOfName("RD-XS40"));
        // The emulated recorder listens on a local port of its own, put into the source address.
        source.editAddress->setText(QStringLiteral("http://127.0.0.1:%1").arg(sim->port()));
        const fs::path file = rig.file("backup.rdr");
        form.chooseTargetFile(file);
        QVERIFY(form.btnExecute().isEnabled());

        form.btnExecute().click();
        // Right after the click the run is under way: the bar shows 0, the progress window is up
        // and the window is disabled.
        QVERIFY(form.progressBar().isVisible());
        QCOMPARE(form.progressBar().value(), 0);
        QVERIFY(rig.proc.isVisible());  // the first step's message
        QVERIFY(!form.isEnabled());
        // QTRY spins the event loop for up to 30 seconds until the run's closing message box
        // appears.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);

        // The success text joins the model name, a CR LF and the target file's path.
        const SjisString done =
            J("RD-XS40の録画予約データを") + "\r\n" + file.string() + J("に保存しました。");
        // On failure, prints the text of the first box shown.
        QVERIFY2(rig.seams.messages.has(MsgKind::Information, done),
                 rig.seams.messages.shown[0].text.c_str());
        QVERIFY(!form.progressBar().isVisible());
        QVERIFY(form.isEnabled());
        QVERIFY(!rig.proc.isVisible());
        ReservationList saved;
        QVERIFY(saved.loadFromFile(file));
        // All three reservations are saved in the recorder's order, the 22:15 one last.
        QCOMPARE(saved.count(), 3);
        QCOMPARE(saved.items(2).title, J("深夜"));
        QCOMPARE(form.target().listFile->rowCount(), 3);  // the saved file is listed
        // and the recorder side shows what was read.
        QCOMPARE(lines(*form.source().listRecorder),
                 (QStringList{u("朝ドラ"), u("映画"), u("深夜")}));
        QVERIFY(requested(*sim, "/proginfo.htm"));  // every reservation's detail was read
    }

    void failedRunShowsTheError() {
        auto sim = startRecorder({seed("朝ドラ", 8, "1")});
        // After down() the run against the recorder ends in an error.
        sim->down();
        BackupRig rig;
        BackupWindow& form = *rig.form;
        // Action 2 loads the file in addition to what the recorder holds.
        form.cBoxAction().setCurrentIndex(2);
        const auto& target = form.target();
        target.cBoxModel->setCurrentIndex(shared().models->indexOfName("RD-XS40"));
        target.editAddress->setText(QStringLiteral("http://127.0.0.1:%1").arg(sim->port()));
        writeReservations(rig.file("two.rdr"), {"朝ドラ", "映画"});
        form.chooseSourceFile(rig.file("two.rdr"));
        form.btnExecute().click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);
        QVERIFY(
            rig.seams.messages.has(MsgKind::Error, J("RD-XS40の処理中にエラーが発生しました。")));
        QVERIFY(!form.progressBar().isVisible());
        QVERIFY(form.isEnabled());
        QVERIFY(!rig.proc.isVisible());
        // After an error the same choices stay valid, so the button enables again.
        QVERIFY(form.btnExecute().isEnabled());  // it may be tried again
    }

    // A file cut inside its last record is refused whole: nothing to execute.
    void damagedSourceFileIsRefused() {
        BackupRig rig;
        BackupWindow& form = *rig.form;
        form.cBoxAction().setCurrentIndex(1);
        form.target().cBoxModel->setCurrentIndex(shared().models->indexOfName("RD-XS40"));
        const fs::path file = rig.file("cut.rdr");
        writeReservations(file, {"朝ドラ", "映画"});
        const std::string bytes = readFileBytes(file);
        // Dropping the last 20 bytes cuts the file inside its last record.
        writeFileAtomic(file, bytes.substr(0, bytes.size() - 20));

        form.chooseSourceFile(file);
        // The whole file is refused, not just its damaged record.
        QCOMPARE(form.fromFileItems().count(), 0);
        QCOMPARE(lines(*form.source().listFile), QStringList{u("予約情報はありません")});
        QVERIFY(!form.btnExecute().isEnabled());
        QVERIFY2(form.labelStatus().text().contains(u("「cut.rdr」の3行目が壊れています")),
                 qPrintable(form.labelStatus().text()));
        QCOMPARE(rig.seams.messages.shown.size(), size_t{1});
        QCOMPARE(rig.seams.messages.shown[0].kind, MsgKind::Warning);

        // The whole file again: it loads and the status clears.
        writeFileAtomic(file, bytes);
        form.chooseSourceFile(file);
        QCOMPARE(form.fromFileItems().count(), 2);
        QVERIFY(form.btnExecute().isEnabled());
        QVERIFY(form.labelStatus().text().isEmpty());
    }

    // Loading as new empties the recorder: the user is asked first, with the recorder's
    // model, address and what it holds; "no" leaves it as it was.
    void loadAsNewAsksBeforeEmptying_data() {
        // Runs once with the question answered "no" and once "yes".
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void loadAsNewAsksBeforeEmptying() {
        QFETCH(bool, yes);
        // The recorder already holds two reservations, at 05:15 and 06:15 on channel 3.
        auto sim = startRecorder({seed("既存", 5, "3"), seed("既存二", 6, "3")});
        BackupRig rig;
        BackupWindow& form = *rig.form;
        form.cBoxAction().setCurrentIndex(1);
        const auto& target = form.target();
        target.cBoxModel->setCurrentIndex(shared().models->indexOfName("RD-XS40"));
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(sim->port());
        target.editAddress->setText(address);
        writeReservations(rig.file("three.rdr"), {"朝ドラ", "映画", "深夜"});
        form.chooseSourceFile(rig.file("three.rdr"));
        // The test box returns this answer to the confirmation directly, without the offscreen
        // seam.
        rig.seams.messages.confirm = yes ? MsgResult::Yes : MsgResult::No;
        form.btnExecute().click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);

        // The first box is the question: the model, the address as typed, the recorder's 2
        // reservations and the file's 3.
        const auto& question = rig.seams.messages.shown[0];
        QCOMPARE(question.kind, MsgKind::Confirmation);
        QCOMPARE(
            fromSjis(question.text),
            u("RD-XS40（") + address + u("）には予約が2件あります。\r\n") +
                u("これらをすべて削除してから、ファイルの予約3件を登録します。よろしいですか？"));
        // On "no" the recorder keeps both reservations, the status says the load was stopped, the
        // recorder list still shows them, no second box appears and the button stays enabled.
        if (!yes) {
            QTRY_VERIFY(form.isEnabled());
            QVERIFY(!form.progressBar().isVisible());
            QCOMPARE(sim->reservations().size(), size_t{2});
            QCOMPARE(sim->reservations()[1].field("title_name"), J("既存二"));
            QCOMPARE(form.labelStatus().text(),
                     u("読み込みを中止しました。ＲＤの予約は変更されていません。"));
            QCOMPARE(lines(*target.listRecorder), (QStringList{u("既存"), u("既存二")}));
            QCOMPARE(rig.seams.messages.shown.size(), size_t{1});
            QVERIFY(form.btnExecute().isEnabled());
            return;
        }
        // While it runs the bar counts the phase's items.
        QTRY_VERIFY_WITH_TIMEOUT(form.progressBar().maximum() == 3 || !form.isEnabled(), 30000);
        // The second box is the closing message of the run.
        QTRY_COMPARE_WITH_TIMEOUT(rig.seams.messages.shown.size(), size_t{2}, 30000);
        const SjisString done = J("RD-XS40の予約2件を削除し、ファイルの予約3件を登録しました。");
        QVERIFY2(rig.seams.messages.has(MsgKind::Information, done),
                 rig.seams.messages.shown[1].text.c_str());
        // The status line repeats the closing message.
        QCOMPARE(form.labelStatus().text(), fromSjis(done));
        QCOMPARE(sim->reservations().size(), size_t{3});
        // The two old reservations were deleted, so the file's first one now leads.
        QCOMPARE(sim->reservations()[0].field("title_name"), J("朝ドラ"));
        // The recorder side shows the list read back.
        QCOMPARE(lines(*target.listRecorder), (QStringList{u("朝ドラ"), u("映画"), u("深夜")}));
        QVERIFY(form.isEnabled());
        QVERIFY(!form.progressBar().isVisible());
    }

    void loadInAdditionSaysWhatItEntered() {
        auto sim = startRecorder({seed("既存", 5, "3")});
        BackupRig rig;
        BackupWindow& form = *rig.form;
        form.cBoxAction().setCurrentIndex(2);
        form.target().cBoxModel->setCurrentIndex(shared().models->indexOfName("RD-XS40"));
        form.target().editAddress->setText(QStringLiteral("http://127.0.0.1:%1").arg(sim->port()));
        writeReservations(rig.file("two.rdr"), {"朝ドラ", "映画"});
        form.chooseSourceFile(rig.file("two.rdr"));
        form.btnExecute().click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);
        // Only the closing box appears; loading in addition deletes nothing, so there is no
        // question.
        QCOMPARE(rig.seams.messages.shown.size(), size_t{1});  // no question: nothing is deleted
        QVERIFY(rig.seams.messages.has(MsgKind::Information,
                                       J("RD-XS40にファイルの予約2件を登録しました。")));
        // One existing reservation plus the file's two gives three.
        QCOMPARE(sim->reservations().size(), size_t{3});
    }

    // A long title is not cut off by the file list's title column.
    void titleColumnFitsTheTitles() {
        BackupRig rig;
        BackupWindow& form = *rig.form;
        const char* longTitle = "金曜ロードショー・特別編　二時間半拡大版　完全ノーカット放送";
        writeReservations(rig.file("long.rdr"), {"朝ドラ", longTitle});
        form.chooseSourceFile(rig.file("long.rdr"));
        // Column 5 of the view holds the title, the last of the six row texts.
        VirtualListView& view = form.source().listFile->listView();
        // The width the long title needs in the view's own font; the column must be wider than
        // that.
        const int needed = QFontMetrics(view.font()).horizontalAdvance(u(longTitle));
        QVERIFY2(view.columnWidth(5) > needed,
                 qPrintable(QStringLiteral("%1 <= %2").arg(view.columnWidth(5)).arg(needed)));
    }

    // A full recorder: the titles it did not keep are in the status text.
    void loadNamesWhatWasNotEntered() {
        // A capacity of 2 with one reservation already held leaves room for one of the file's
        // three.
        auto sim = startRecorder({seed("既存", 5, "3")}, 2);
        BackupRig rig;
        BackupWindow& form = *rig.form;
        form.cBoxAction().setCurrentIndex(2);
        const auto& target = form.target();
        target.cBoxModel->setCurrentIndex(shared().models->indexOfName("RD-XS40"));
        target.editAddress->setText(QStringLiteral("http://127.0.0.1:%1").arg(sim->port()));
        writeReservations(rig.file("three.rdr"), {"朝ドラ", "映画", "深夜"});
        form.chooseSourceFile(rig.file("three.rdr"));
        form.btnExecute().click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);

        // A partial load ends with an error box.
        QCOMPARE(rig.seams.messages.shown[0].kind, MsgKind::Error);
        const QString status = form.labelStatus().text();
        QVERIFY2(status.startsWith(QStringLiteral("RD-XS40")), qPrintable(status));
        QVERIFY2(status.contains(u("ファイルの予約3件のうち1件を登録しました。")),
                 qPrintable(status));
        // Loading in addition deletes nothing, so the status must not mention deletions.
        QVERIFY2(!status.contains(u("削除されました")), qPrintable(status));
        // The titles not entered follow, one per line, in the file's order.
        QVERIFY2(status.endsWith(u("登録されなかった予約：\n映画\n深夜")), qPrintable(status));
        // The recorder is full at its capacity of 2.
        QCOMPARE(sim->reservations().size(), size_t{2});
        QVERIFY(form.isEnabled());
    }
};

// QTEST_MAIN creates the Qt application the windows, timers and message boxes need.
QTEST_MAIN(BackupFormTest)
#include "backup_window_test.moc"
