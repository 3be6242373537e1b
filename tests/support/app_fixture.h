#pragma once
// A data folder for one test: a temporary directory with the shipped define.ini and
// default.htm, and the Qt platform seams (message boxes to stderr). The copied
// define.ini sends the guide readers to a closed local port: no test reaches the real
// guide sites.

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/keyed_record.h"
#include "base/text_encoding.h"
#include "ui/qt_platform.h"

class AppFixture {
public:
    AppFixture() : platform_(true) {}

    std::filesystem::path folder() const { return dir_.path().toStdString(); }
    Platform make() { return platform_.make(folder()); }

    void copyShipped(const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(TAVIMORA_SHIPPED_DATA) / name,
                                   folder() / name,
                                   std::filesystem::copy_options::overwrite_existing);
        if (name == "define.ini") pointGuideSitesAt(kNowhere);
    }
    // Section "TvSite" of the folder's define.ini: every guide site at `base`.
    void pointGuideSitesAt(const std::string& base) const {
        SectionedText definitions;
        definitions.loadFromFile((folder() / "define.ini").string());
        definitions.setSection(
            "TvSite", std::vector<SjisString>{"TvGuide=" + base + "/tv", "CsAnalog=" + base + "/sp",
                                              "CsDigital=" + base + "/sp110"});
        definitions.saveToFile((folder() / "define.ini").string());
    }
    // A port nothing listens on.
    static constexpr const char* kNowhere = "http://127.0.0.1:9";
    void copyShippedData() const {
        copyShipped("define.ini");
        copyShipped("default.htm");
    }
    // UTF-8 lines written as a CP932 CR LF file.
    void writeSjis(const std::string& name, const std::vector<std::string>& utf8Lines) const {
        std::vector<SjisString> lines;
        for (const auto& line : utf8Lines) lines.push_back(utf8ToSjisStrict(line));
        writeFileLines(folder() / name, lines);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder() / name); }
    // "config.ini" as a sectioned store.
    void loadConfig(SectionedText& store) const {
        store.loadFromFile((folder() / "config.ini").string());
    }

private:
    QTemporaryDir dir_;
    QtPlatform platform_;
};
