#pragma once
// A data folder for one test: a temporary directory with the shipped define.ini and
// default.htm, and the Qt platform seams (message boxes to stderr).

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qt_platform.h"
#include "store/files.h"
#include "store/keyed.h"
#include "store/sjis.h"

class TAppFixture {
public:
    TAppFixture() : platform_(true) {}

    std::filesystem::path Folder() const { return dir_.path().toStdString(); }
    TPlatform Make() { return platform_.Make(Folder()); }

    void CopyShipped(const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(TAVIMORA_SHIPPED_DATA) / name,
                                   Folder() / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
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
