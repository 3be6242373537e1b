#pragma once
// A guide of a few channels on a clock the test sets, the tables the guide views read,
// and a recorder runner whose list the test fills: what the grid and the guide pane
// are built on in their tests.

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app_seams.h"
#include "guide/guide_cache.h"
#include "guide_support.h"
#include "recorder/runners.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/search_engines.h"
#include "records/search_history.h"
#include "records/settings_file.h"

struct GuideRig {
    // `channelCount` visible channels "局0".."局N"; a recorder "RD1" that receives
    // channel i on line i + 1.
    explicit GuideRig(int channelCount = 10) {
        models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
        for (int i = 0; i < channelCount; ++i) {
            Channel& c = config.channels.add();
            c.name = utf8ToSjisStrict("局" + std::to_string(i));
            c.visible = 1;
        }
        for (auto [text, genre] : {std::pair{"映画", 0}, {"ドラマ", 2}, {"ニュース", 9}}) {
            GenreMapping& m = config.genres.add();
            m.guideGenreText = J(text);
            m.recorderGenre = genre;
        }
        SectionedText definitions;
        definitions.setSection("TimeRect", std::vector<SjisString>{J("朝,5,9"), J("夜,19,23")});
        definitions.setSection("SearchEngine",
                               std::vector<SjisString>{
                                   J("Google,https://www.google.co.jp/search?q=,,search_google.gif,"
                                     "Ctrl+G"),
                                   J("番組サイト,https://example.jp/t/,.html,site.gif,")});
        timeBands.loadDefaults(definitions);
        engines.load(definitions);
        Recorder& recorder = config.recorders.add();
        recorder.name = J("RD1");
        recorder.markColour = 0x0000FF00;  // green
        for (int i = 0; i < channelCount; ++i) {
            ChannelLine& line = recorder.channels.add();
            line.name = config.channels.item(i).name;
            line.line = i + 1;
        }
        runners.rebuild();
    }

    // A programme on `channel` from `day` (of December 2026) `hour`:`minute`, lasting
    // `minutes`.
    Programme& add(int channel, int day, int hour, int minute, int minutes,
                   const std::string& title = "番組", const char* genre = "") {
        auto p = programme(channel, at(2026, 12, day, hour, minute), minutes, title);
        p->genreText = J(genre);
        return guide.addItem(std::move(p));
    }

    // A reservation of recorder 0 on recorder line `line` on 2026/12/`day`.
    Reservation& reserve(int line, int day, int hour, int minute, int endHour, int endMinute,
                         int encoder = 0) {
        Reservation& r = runners.items(0).items.add();
        r.channelNumber = line;
        r.title = J("予約");
        r.dateTimeStart.setFields(2026, 12, day, hour, minute);
        r.dateTimeStop.setFields(2026, 12, day, endHour, endMinute);
        r.encoder = encoder;
        return r;
    }

    QTemporaryDir dir;
    QtSeams seams;
    Platform platform = seams.make(dir.path().toStdString());
    FieldDateTime now{2026, 12, 12, 10, 0};  // a Saturday
    SettingsFile settings{dir.path().toStdString()};
    RecorderModels models;
    GenreMap genreDefaults;
    Configuration config{settings, models, genreDefaults};
    TimeBands timeBands;
    SearchEngines engines;
    SearchHistory history;
    ListColumnSet columns;
    GuideCache guide{now, seams.timers, config.channels, dir.path().toStdString()};
    RecorderRunners runners{config, platform};
};
