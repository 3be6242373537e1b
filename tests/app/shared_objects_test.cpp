/*
 * Tests how the process-wide shared objects are created and freed. createSharedObjects builds them
 * from a Platform (clock, loop, message box, data folder) plus a second folder to search, shared()
 * exposes them, and freeSharedObjects releases them and saves config.ini. SharedObjectsScope pairs
 * the create and free calls around a block. Each test builds a data folder with AppFixture and a
 * Seams bundle whose recording message box collects every dialog. That lets a test check that a
 * failure was reported, or that nothing was shown. A second creation while the first set is alive
 * throws, and a failed creation leaves no objects and no config.ini behind.
 */
#include "runtime/shared_objects.h"

#include <QtTest>
#include <filesystem>

#include "../support/fakes.h"
#include "app_fixture.h"
#include "base/field_date_time.h"
#include "guide/guide_cache.h"
#include "records/configuration.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/search_engines.h"
#include "records/settings_file.h"

namespace {

// Seams with a recording message box and a fixed clock.
struct Seams {
    // The shared clock must copy this fixed time at creation, as the year and hour checks below
    // show.
    FakeClock clock;
    HeadlessLoop loop;
    RecordingMessageBox messages;
    // The same HeadlessLoop fills two of the Platform slots.
    Platform make(const std::filesystem::path& folder) {
        return Platform{clock, loop, messages, loop, folder};
    }
};

}  // namespace

class SharedObjectsTest : public QObject {
    Q_OBJECT
private slots:
    void createsEveryObjectAndFreesThemAll() {
        AppFixture data;
        data.copyShipped("define.ini");
        Seams seams;
        createSharedObjects(seams.make(data.folder()), {});
        SharedObjects& s = shared();
        QVERIFY(s.clock && s.definitions && s.settings && s.models);
        QVERIFY(s.broadcastKinds && s.genres && s.defaultColumns && s.columns);
        QVERIFY(s.searchEngines && s.timeBands && s.config && s.searchHistory);
        QVERIFY(s.guide && s.gridColumns);
        QCOMPARE(s.folder, data.folder());
        // The clock took the platform's time.
        QCOMPARE(s.clock->year, seams.clock.current.year);
        QCOMPARE(s.clock->hour, seams.clock.current.hour);
        // The definitions reached the tables, and the configuration took the genre table.
        QVERIFY(s.models->count() > 0);
        QVERIFY(s.searchEngines->count() > 0);
        // Equal counts are how the test sees the configuration taking the genre table, and the
        // column set copying the default columns.
        QCOMPARE(s.config->genres.count(), s.genres->count());
        QCOMPARE(s.columns->columns.count(), s.defaultColumns->columns.count());
        // Creating again while the first set is alive must throw std::logic_error instead of
        // replacing the live objects.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 createSharedObjects(seams.make(data.folder()), {}));

        freeSharedObjects();
        // Freeing resets each pointer to null, so later checks and a second free see nothing to
        // release.
        QVERIFY(!s.clock && !s.definitions && !s.settings && !s.config && !s.guide);
        QVERIFY(!s.columns && !s.searchHistory && !s.gridColumns);
        freeSharedObjects();  // again: nothing left to free
        // An empty list shows that neither free reported a failed save, unlike in
        // failedSaveIsReported.
        QVERIFY(seams.messages.shown.empty());

        // What the objects wrote into the settings store while being freed was there
        // before the settings store wrote "config.ini".
        SectionedText store;
        // Each listed section must be in the saved file. That holds only if every object wrote its
        // section into the settings store before the store saved config.ini.
        data.loadConfig(store);
        for (const char* section : {"Root", "RDRate", "Channel", "RDConfig", "Genru", "SearchHist",
                                    "TvColumnPro", "TvColumnRoot"})
            QVERIFY2(store.section(section), section);
    }

    void keepsWhatConfigIniHeld() {
        AppFixture data;
        data.copyShipped("define.ini");
        // The Mine section belongs to no shared object; it must still survive the save when the
        // scope ends.
        data.writeSjis("config.ini", {"[Root]", "TvReadDay=5", "AddressCode=123", "[Mine]", "x=1"});
        QVERIFY(configFileExists(data.folder()));
        Seams seams;
        {
            // The scope creates the objects here and frees them, saving config.ini, when the block
            // closes. The stored 123 is read back as the four-character 0123.
            SharedObjectsScope scope(seams.make(data.folder()), {});
            QCOMPARE(shared().config->readDays, 5);
            QCOMPARE(shared().config->addressCode, SjisString("0123"));
        }
        SectionedText store;
        data.loadConfig(store);
        // After the free, the value 5 was written back and the unknown Mine section was kept.
        QCOMPARE(store.section("Root")->readInteger("TvReadDay", 0), 5);
        QCOMPARE(store.section("Mine")->readString("x", ""), SjisString("1"));
    }

    void missingDefineIniFreesWhatWasMade() {
        AppFixture data;
        AppFixture empty;
        Seams seams;
        try {
            // Both the data folder and the second folder lack define.ini, so it is found nowhere.
            // The FileError text must name the file.
            createSharedObjects(seams.make(data.folder()), empty.folder());
            QFAIL("start-up went on without define.ini");
        } catch (const FileError& e) {
            QVERIFY(std::string(e.what()).find("define.ini") != std::string::npos);
        }
        // Objects made before the failure, such as the clock, are freed again, and nothing is
        // saved.
        QVERIFY(!shared().clock);
        QVERIFY(!shared().definitions);
        QVERIFY(!data.exists("config.ini"));
        QVERIFY(!configFileExists(data.folder()));
    }

    void unreadableDefineIniRaisesFileError() {
        AppFixture data;
        // A directory named define.ini exists but cannot be read as a file, which must also raise
        // FileError.
        std::filesystem::create_directory(data.folder() / "define.ini");
        Seams seams;
        QVERIFY_THROWS_EXCEPTION(FileError, createSharedObjects(seams.make(data.folder()), {}));
        QVERIFY(!shared().clock);
    }

    void failedSaveIsReported() {
        Seams seams;
        std::filesystem::path gone;
        {
            AppFixture data;
            data.copyShipped("define.ini");
            // Leaving this block deletes the fixture's folder while the objects still refer to it,
            // so the save at free time has nowhere to write.
            gone = data.folder();
            createSharedObjects(seams.make(data.folder()), {});
        }  // the folder is removed under the running program
        QVERIFY(!std::filesystem::exists(gone));
        freeSharedObjects();
        // Exactly one error box must appear. Its text must start with the failed-save message for
        // config.ini; rfind at position 0 tests for that prefix.
        QCOMPARE(seams.messages.shown.size(), size_t{1});
        QCOMPARE(seams.messages.shown[0].kind, MsgKind::Error);
        QVERIFY(seams.messages.shown[0].text.rfind(
                    J("設定ファイル「config.ini」を保存できませんでした。"), 0) == 0);
    }
};

QTEST_GUILESS_MAIN(SharedObjectsTest)
#include "shared_objects_test.moc"
