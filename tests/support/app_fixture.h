#pragma once
// A data folder for one test: a temporary directory with the shipped define.ini and
// default.htm, and the Qt platform seams (message boxes to stderr). The copied
// define.ini sends the guide readers to a closed local port: no test reaches the real
// guide sites.

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/qt_platform.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TAppFixture {
public:
    TAppFixture() : platform_(true) {}

    std::filesystem::path Folder() const { return dir_.path().toStdString(); }
    TPlatform Make() { return platform_.Make(Folder()); }

    void CopyShipped(const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(TAVIMORA_SHIPPED_DATA) / name,
                                   Folder() / name,
                                   std::filesystem::copy_options::overwrite_existing);
        if (name == "define.ini") PointGuideSitesAt(kNowhere);
    }
    // Section "TvSite" of the folder's define.ini: every guide site at `base`.
    void PointGuideSitesAt(const std::string& base) const {
        TStringListKey definitions;
        definitions.LoadFromFile((Folder() / "define.ini").string());
        definitions.SetSection(
            "TvSite", std::vector<SjisString>{"TvGuide=" + base + "/tv", "CsAnalog=" + base + "/sp",
                                              "CsDigital=" + base + "/sp110"});
        definitions.SaveToFile((Folder() / "define.ini").string());
    }
    // A port nothing listens on.
    static constexpr const char* kNowhere = "http://127.0.0.1:9";
    void CopyShippedData() const {
        CopyShipped("define.ini");
        CopyShipped("default.htm");
    }
    // UTF-8 lines written as a CP932 CR LF file.
    void WriteSjis(const std::string& name, const std::vector<std::string>& utf8Lines) const {
        std::vector<SjisString> lines;
        for (const auto& line : utf8Lines) lines.push_back(Utf8ToSjisStrict(line));
        WriteFileLines(Folder() / name, lines);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Folder() / name); }
    // "config.ini" as a sectioned store.
    void LoadConfig(TStringListKey& store) const {
        store.LoadFromFile((Folder() / "config.ini").string());
    }

private:
    QTemporaryDir dir_;
    QtPlatform platform_;
};
