/*
 * Tests the start-page refresh. refreshStartPageText sets the digit after the first banner class
 * name to one of 1 to 8. Given an image name, it also replaces the src of the SearchEngine IMG tag
 * while keeping its border attribute. refreshStartPage applies this to default.htm in a data
 * folder, and copies the shipped page there first when the folder has none. Text checks run on
 * kPage and compare against copies edited by replaced.
 */
#include "app/start_page.h"

#include <QtTest>
#include <filesystem>

#include "app_fixture.h"
#include "base/files.h"

namespace {

// Holds one banner marker with digit 5 and one SearchEngine tag with a border attribute; expected
// pages are derived from it.
const std::string kPage =
    "<html><body>\r\n<img src=\"banner/zaridi_pci_5.gif\">\r\n"
    "<td><IMG name=\"SearchEngine\" src=\"b.gif\" border=\"0\" "
    "alt=\"x\"></td>\r\n</body></html>\r\n";

// Replaces only the first occurrence of from, which must occur in text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace

class StartPageTest : public QObject {
    Q_OBJECT
private slots:
    void bannerDigitIsOneToEight() {
        // The second argument r picks the digit '1' + r. For example, r = 4 gives zaridi_pci_5,
        // which leaves kPage as it is.
        for (int r = 0; r < 8; ++r) {
            std::string page = refreshStartPageText(kPage, r, std::nullopt);
            std::string digit(1, static_cast<char>('1' + r));
            QCOMPARE(page, replaced(kPage, "zaridi_pci_5", "zaridi_pci_" + digit));
        }
    }

    void onlyTheFirstBannerChanges() {
        // With two markers and r = 6, only the first becomes 7 and the second keeps 1.
        std::string page = "zaridi_pci_1 zaridi_pci_1";
        QCOMPARE(refreshStartPageText(page, 6, std::nullopt),
                 std::string("zaridi_pci_7 zaridi_pci_1"));
    }

    void imageSourceReplacedKeepingTagAndBorder() {
        // r = 4 keeps the banner digit at 5, so only the src differs from kPage.
        std::string page = refreshStartPageText(kPage, 4, SjisString("a.gif"));
        QCOMPARE(page, replaced(kPage, "src=\"b.gif\"", "src=\"a.gif\""));
        // A second refresh replaces the source again rather than adding one.
        QCOMPARE(refreshStartPageText(page, 4, SjisString("c.gif")),
                 replaced(kPage, "src=\"b.gif\"", "src=\"c.gif\""));
    }

    // Each row lacks something the refresh needs: no markers at all, a banner marker with no digit
    // after it, a SearchEngine tag without border, or a border that belongs to a later tag. In
    // each case the text must come back exactly as it was.
    void missingMarkersLeaveTextUnchanged_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("no markers") << QByteArray("<html><img src=\"x.gif\" border=\"0\"></html>");
        QTest::newRow("banner marker at the end") << QByteArray("<p>zaridi_pci_");
        QTest::newRow("tag without border")
            << QByteArray("<IMG name=\"SearchEngine\" src=\"b.gif\">");
        QTest::newRow("border only in a later tag")
            << QByteArray("<IMG name=\"SearchEngine\" src=\"b.gif\"><p>keep</p><img border=\"0\">");
    }
    void missingMarkersLeaveTextUnchanged() {
        QFETCH(QByteArray, page);
        std::string text = page.toStdString();
        QCOMPARE(refreshStartPageText(text, 3, SjisString("a.gif")), text);
    }

    void rewritesTheFileInPlace() {
        AppFixture data;
        // The page is written as Default.htm. The later check that default.htm does not exist
        // shows the refresh wrote back to the same file instead of creating a lowercase copy.
        writeFileAtomic(data.folder() / "Default.htm", kPage);
        refreshStartPage(data.folder(), {}, SjisString("a.gif"));
        std::string page = readFileBytes(data.folder() / "Default.htm");
        QVERIFY(!data.exists("default.htm"));  // the file keeps its spelling
        QVERIFY(page.find("src=\"a.gif\" border=\"0\"") != std::string::npos);
        // 11 is the length of zaridi_pci_, so banner indexes the digit; whichever digit was chosen
        // must lie in 1 to 8.
        size_t banner = page.find("zaridi_pci_") + 11;
        QVERIFY(page[banner] >= '1' && page[banner] <= '8');
        // a.gif and b.gif have the same length and the digit stays one character, so the file size
        // does not change.
        QCOMPARE(page.size(), kPage.size());
    }

    void takesTheShippedPageWhenTheFolderHasNone() {
        AppFixture data;
        AppFixture shipped;
        writeFileAtomic(shipped.folder() / "default.htm", kPage);
        // The data folder has no page, so it is copied from the shipped folder, whose own copy
        // must stay byte for byte as it was.
        refreshStartPage(data.folder(), shipped.folder());
        QVERIFY(data.exists("default.htm"));
        QCOMPARE(readFileBytes(shipped.folder() / "default.htm"), kPage);
    }

    void missingPageRaisesFileError() {
        AppFixture data;
        // Both folder arguments are the same empty folder, so no page exists anywhere to copy.
        QVERIFY_THROWS_EXCEPTION(FileError, refreshStartPage(data.folder(), data.folder()));
        QVERIFY(!data.exists("default.htm"));
    }

    void shippedPageHasBothMarkers() {
        std::string page =
            readFileBytes(std::filesystem::path(TAVIMORA_SHIPPED_DATA) / "default.htm");
        // r = 0 gives digit 1; in the shipped page the banner marker sits in a class attribute.
        std::string refreshed = refreshStartPageText(page, 0, SjisString("search_google.gif"));
        QVERIFY(refreshed.find("class=\"zaridi_pci_1\"") != std::string::npos);
        QVERIFY(
            refreshed.find("<IMG name=\"SearchEngine\" src=\"search_google.gif\" border=\"0\"") !=
            std::string::npos);
    }
};

QTEST_GUILESS_MAIN(StartPageTest)
#include "start_page_test.moc"
