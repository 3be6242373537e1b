#include "runtime/shared_objects.h"

#include <QtTest>
#include <filesystem>

#include "../support/fakes.h"
#include "app_fixture.h"

#include "guide/guide_cache.h"
#include "records/configuration.h"
#include "records/settings_file.h"
#include "base/field_date_time.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/search_engines.h"

namespace {

// Seams with a recording message box and a fixed clock.
struct Seams {
    FakeClock clock;
    HeadlessLoop loop;
    RecordingMessageBox messages;
    TPlatform Make(const std::filesystem::path& folder) {
        return TPlatform{clock, loop, messages, loop, folder};
    }
};

}  // namespace

class SharedObjectsTest : public QObject {
    Q_OBJECT
private slots:
    void CreatesEveryObjectAndFreesThemAll() {
        TAppFixture data;
        data.CopyShipped("define.ini");
        Seams seams;
        CreateSharedObjects(seams.Make(data.Folder()), {});
        TSharedObjects& s = Shared();
        QVERIFY(s.DataDateTime && s.DataDef && s.DataSave && s.RdDefineItems);
        QVERIFY(s.DefineChannelItems && s.DataGenruItems && s.DataListViewTvDef &&
                s.DataListViewTv);
        QVERIFY(s.DataSearchEngineItems && s.DataTimeRectItems && s.ConfigData && s.DataSearchHist);
        QVERIFY(s.DataTvItems && s.DataListTvScheduleItems);
        QCOMPARE(s.Folder, data.Folder());
        // The clock took the platform's time.
        QCOMPARE(s.DataDateTime->Yer, seams.clock.now.Year);
        QCOMPARE(s.DataDateTime->Hou, seams.clock.now.Hour);
        // The definitions reached the tables, and the configuration took the genre table.
        QVERIFY(s.RdDefineItems->Count() > 0);
        QVERIFY(s.DataSearchEngineItems->Count() > 0);
        QCOMPARE(s.ConfigData->GenruItems.Count(), s.DataGenruItems->Count());
        QCOMPARE(s.DataListViewTv->Columns.Count(), s.DataListViewTvDef->Columns.Count());
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 CreateSharedObjects(seams.Make(data.Folder()), {}));

        FreeSharedObjects();
        QVERIFY(!s.DataDateTime && !s.DataDef && !s.DataSave && !s.ConfigData && !s.DataTvItems);
        QVERIFY(!s.DataListViewTv && !s.DataSearchHist && !s.DataListTvScheduleItems);
        FreeSharedObjects();  // again: nothing left to free
        QVERIFY(seams.messages.shown.empty());

        // What the objects wrote into the settings store while being freed was there
        // before the settings store wrote "config.ini".
        TStringListKey store;
        data.LoadConfig(store);
        for (const char* section : {"Root", "RDRate", "Channel", "RDConfig", "Genru", "SearchHist",
                                    "TvColumnPro", "TvColumnRoot"})
            QVERIFY2(store.Section(section), section);
    }

    void KeepsWhatConfigIniHeld() {
        TAppFixture data;
        data.CopyShipped("define.ini");
        data.WriteSjis("config.ini", {"[Root]", "TvReadDay=5", "AddressCode=123", "[Mine]", "x=1"});
        QVERIFY(ConfigFileExists(data.Folder()));
        Seams seams;
        {
            TSharedObjectsScope scope(seams.Make(data.Folder()), {});
            QCOMPARE(Shared().ConfigData->TvReadDay, 5);
            QCOMPARE(Shared().ConfigData->AddressCode, SjisString("0123"));
        }
        TStringListKey store;
        data.LoadConfig(store);
        QCOMPARE(store.Section("Root")->ReadInteger("TvReadDay", 0), 5);
        QCOMPARE(store.Section("Mine")->ReadString("x", ""), SjisString("1"));
    }

    void MissingDefineIniFreesWhatWasMade() {
        TAppFixture data;
        TAppFixture empty;
        Seams seams;
        try {
            CreateSharedObjects(seams.Make(data.Folder()), empty.Folder());
            QFAIL("start-up went on without define.ini");
        } catch (const FileError& e) {
            QVERIFY(std::string(e.what()).find("define.ini") != std::string::npos);
        }
        QVERIFY(!Shared().DataDateTime);
        QVERIFY(!Shared().DataDef);
        QVERIFY(!data.Exists("config.ini"));
        QVERIFY(!ConfigFileExists(data.Folder()));
    }

    void UnreadableDefineIniRaisesFileError() {
        TAppFixture data;
        std::filesystem::create_directory(data.Folder() / "define.ini");
        Seams seams;
        QVERIFY_THROWS_EXCEPTION(FileError, CreateSharedObjects(seams.Make(data.Folder()), {}));
        QVERIFY(!Shared().DataDateTime);
    }

    void FailedSaveIsReported() {
        Seams seams;
        std::filesystem::path gone;
        {
            TAppFixture data;
            data.CopyShipped("define.ini");
            gone = data.Folder();
            CreateSharedObjects(seams.Make(data.Folder()), {});
        }  // the folder is removed under the running program
        QVERIFY(!std::filesystem::exists(gone));
        FreeSharedObjects();
        QCOMPARE(seams.messages.shown.size(), size_t{1});
        QCOMPARE(seams.messages.shown[0].kind, MsgKind::Error);
        QVERIFY(seams.messages.shown[0].text.rfind(
                    J("設定ファイル「config.ini」を保存できませんでした。"), 0) == 0);
    }
};

QTEST_GUILESS_MAIN(SharedObjectsTest)
#include "shared_objects_test.moc"
