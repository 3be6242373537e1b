// The backup tool's window: file choice, the execute button's rules, the file dialogs,
// and whole runs against an emulated recorder in this process.

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/reservation_summary.h"
#include "app_fixture.h"
#include "app_seams.h"
#include "views/backup_window.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"
#include "widget_support.h"

namespace fs = std::filesystem;

namespace {

QStringList Lines(const QListWidget& box) {
    QStringList lines;
    for (int i = 0; i < box.count(); ++i) lines << box.item(i)->text();
    return lines;
}

// A reservation file with these titles.
void WriteReservations(const fs::path& file, const std::vector<const char*>& titles) {
    TRdScheduleItems list;
    int hour = 8;
    for (const char* title : titles) {
        TRdSchedulelItem& r = list.Add();
        r.Title = J(title);
        r.ChannelStr = "4";
        r.SetDateFromList("2026/12/12");
        r.DateTimeStart.Hou = hour++;
        r.DateTimeStop.Hou = hour;
    }
    QVERIFY(list.SaveToFile(file));
}

struct BackupRig {
    BackupRig() {
        data.CopyShippedData();
        form = std::make_unique<TFormRdRecBackup>(seams.Make(data.Folder()), fs::path());
        form->SetProgressForm(&proc);
        form->show();
    }
    fs::path File(const char* name) const { return data.Folder() / name; }

    TAppFixture data;
    QtSeams seams;
    TProcForm proc;
    std::unique_ptr<TFormRdRecBackup> form;
};

}  // namespace

class BackupFormTest : public QObject {
    Q_OBJECT
private slots:
    void ExecuteEnablingRules_data() {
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
    void ExecuteEnablingRules() {
        QFETCH(int, action);
        QFETCH(bool, model);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, enabled);
        BackupRig rig;
        TFormRdRecBackup& form = *rig.form;
        QVERIFY(!form.BtnExecute().isEnabled());
        form.CBoxAction().setCurrentIndex(action);
        if (!model) (action == 0 ? form.Source() : form.Target()).CBoxModel->setCurrentIndex(-1);
        WriteReservations(rig.File("two.rdr"), {"朝ドラ", "映画"});
        WriteReservations(rig.File("empty.rdr"), {});
        if (!source.isEmpty()) form.ChooseSourceFile(rig.File(qPrintable(source + ".rdr")));
        if (!target.isEmpty()) form.ChooseTargetFile(rig.File(qPrintable(target + ".rdr")));
        QCOMPARE(form.BtnExecute().isEnabled(), enabled);
    }

    void WithoutModelsNothingEnables() {
        TAppFixture data;
        data.CopyShippedData();
        data.WriteSjis("define.ini", {"[RD]"});
        QtSeams seams;
        TFormRdRecBackup form(seams.Make(data.Folder()), {});
        form.show();
        QCOMPARE(form.Source().CBoxModel->currentIndex(), -1);
        QCOMPARE(form.Target().CBoxModel->currentIndex(), -1);
        form.ChooseTargetFile(data.Folder() / "new.rdr");
        QVERIFY(!form.BtnExecute().isEnabled());
    }

    void ChosenFilesAreListed() {
        BackupRig rig;
        TFormRdRecBackup& form = *rig.form;
        WriteReservations(rig.File("empty.rdr"), {});
        form.ChooseSourceFile(rig.File("empty.rdr"));
        QCOMPARE(form.Source().LabelFile->text(), QStringLiteral("empty.rdr"));
        QCOMPARE(Lines(*form.Source().ListFile), QStringList{U("予約情報はありません")});
        QCOMPARE(form.Source().ListFile->item(0)->flags(), Qt::NoItemFlags);

        WriteReservations(rig.File("two.rdr"), {"朝ドラ", "映画"});
        form.ChooseSourceFile(rig.File("two.rdr"));
        QCOMPARE(form.FromFileItems().Count(), 2);
        QCOMPARE(Lines(*form.Source().ListFile),
                 (QStringList{FromSjis(ReservationLine(form.FromFileItems().Items(0))),
                              FromSjis(ReservationLine(form.FromFileItems().Items(1)))}));
        QVERIFY(Lines(*form.Source().ListFile)[1].contains(U("映画")));

        // A target that does not exist yet lists nothing; one that exists is shown.
        form.ChooseTargetFile(rig.File("new.rdr"));
        QCOMPARE(form.Target().LabelFile->text(), QStringLiteral("new.rdr"));
        QCOMPARE(form.Target().ListFile->count(), 0);
        QVERIFY(!fs::exists(rig.File("new.rdr")));
        form.ChooseTargetFile(rig.File("two.rdr"));
        QCOMPARE(form.Target().ListFile->count(), 2);
        form.ChooseTargetFile(rig.File("empty.rdr"));
        QCOMPARE(Lines(*form.Target().ListFile), QStringList{U("予約情報はありません")});
        QVERIFY(rig.seams.messages.shown.empty());

        // Something else than a reservation file is said to be one.
        rig.data.WriteSjis("notes.rdr", {"メモ"});
        form.ChooseSourceFile(rig.File("notes.rdr"));
        QCOMPARE(Lines(*form.Source().ListFile), QStringList{U("予約情報はありません")});
        QVERIFY(rig.seams.messages.Has(MsgKind::Warning,
                                       J("予約情報ファイル「notes.rdr」を読み込めませんでした。")));
    }

    void FileDialogs() {
        for (bool save : {false, true}) {
            auto dialog = TFormRdRecBackup::BuildFileDialog(nullptr, save);
            QCOMPARE(dialog->acceptMode(),
                     save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            QCOMPARE(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            QCOMPARE(dialog->nameFilters(), QStringList{U("ＲＤ予約情報 (*.rdr)")});
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("rdr"));
            QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
        }
    }

    void AddressesSplitIntoHostAndPort_data() {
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
    void AddressesSplitIntoHostAndPort() {
        QFETCH(QString, address);
        QFETCH(QByteArray, host);
        QFETCH(int, port);
        SjisString gotHost;
        int gotPort = 0;
        TFormRdRecBackup::SplitAddress(address, gotHost, gotPort);
        QCOMPARE(QByteArray::fromStdString(gotHost), host);
        QCOMPARE(gotPort, port);
    }

    void SaveRunWritesTheFile() {
        auto sim =
            StartRecorder({Seed("朝ドラ", 8, "1"), Seed("映画", 21, "6"), Seed("深夜", 22, "4")});
        BackupRig rig;
        TFormRdRecBackup& form = *rig.form;
        const auto& source = form.Source();
        source.CBoxModel->setCurrentIndex(Shared().RdDefineItems->IndexOfName("RD-XS40"));
        source.EditAddress->setText(QStringLiteral("http://127.0.0.1:%1").arg(sim->Port()));
        const fs::path file = rig.File("backup.rdr");
        form.ChooseTargetFile(file);
        QVERIFY(form.BtnExecute().isEnabled());

        form.BtnExecute().click();
        QVERIFY(form.ProgressBar().isVisible());
        QCOMPARE(form.ProgressBar().value(), 0);
        QVERIFY(rig.proc.isVisible());  // the first step's message
        QVERIFY(!form.isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);

        const SjisString done =
            J("RD-XS40の録画予約データを") + "\r\n" + file.string() + J("に保存しました。");
        QVERIFY2(rig.seams.messages.Has(MsgKind::Information, done),
                 rig.seams.messages.shown[0].text.c_str());
        QVERIFY(!form.ProgressBar().isVisible());
        QVERIFY(form.isEnabled());
        QVERIFY(!rig.proc.isVisible());
        TRdScheduleItems saved;
        QVERIFY(saved.LoadFromFile(file));
        QCOMPARE(saved.Count(), 3);
        QCOMPARE(saved.Items(2).Title, J("深夜"));
        QCOMPARE(form.Target().ListFile->count(), 3);  // the saved file is listed
        QVERIFY(Requested(*sim, "/proginfo.htm"));     // every reservation's detail was read
    }

    void FailedRunShowsTheError() {
        auto sim = StartRecorder({Seed("朝ドラ", 8, "1")});
        sim->Down();
        BackupRig rig;
        TFormRdRecBackup& form = *rig.form;
        form.CBoxAction().setCurrentIndex(2);
        const auto& target = form.Target();
        target.CBoxModel->setCurrentIndex(Shared().RdDefineItems->IndexOfName("RD-XS40"));
        target.EditAddress->setText(QStringLiteral("http://127.0.0.1:%1").arg(sim->Port()));
        WriteReservations(rig.File("two.rdr"), {"朝ドラ", "映画"});
        form.ChooseSourceFile(rig.File("two.rdr"));
        form.BtnExecute().click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);
        QVERIFY(
            rig.seams.messages.Has(MsgKind::Error, J("RD-XS40の処理中にエラーが発生しました。")));
        QVERIFY(!form.ProgressBar().isVisible());
        QVERIFY(form.isEnabled());
        QVERIFY(!rig.proc.isVisible());
        QVERIFY(form.BtnExecute().isEnabled());  // it may be tried again
    }
};

QTEST_MAIN(BackupFormTest)
#include "backup_window_test.moc"
