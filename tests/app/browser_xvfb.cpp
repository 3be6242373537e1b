// The browser tab under a real X server (run by xvfb-run, see tests/CMakeLists.txt): a
// web search opens a page of a local HTTP server in the tab, Chromium loads and draws
// it. With TAVIMORA_SHOT_DIR set, the window is saved there as browser-tab.png.

#include <QImage>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <string>

#include "app/browser_pane.h"
#include "app/guide_window.h"
#include "app_fixture.h"
#include "app_seams.h"
#include "base/sjis_text.h"
#include "sim/http_server.h"
#include "widget_support.h"

namespace {

constexpr int kLoadTimeoutMs = 20000;

std::string percentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// A search site that answers in Shift_JIS with the words it was asked for, above a
// green band the test looks for on screen.
HttpResponse searchPage(const HttpRequest& request) {
    std::string words =
        request.query.rfind("q=", 0) == 0 ? percentDecode(request.query.substr(2)) : std::string();
    HttpResponse response;
    response.headers = {{"Content-Type", "text/html; charset=Shift_JIS"}};
    response.body = "<html><head><title>" + J("検索結果 ") + htmlEscaped(words) +
                    "</title></head><body style=\"margin:0;font-family:IPAGothic\">"
                    "<div style=\"background:#00a050;color:#fff;height:120px;padding:16px\">"
                    "<h1>" +
                    J("番組の検索: ") + htmlEscaped(words) + "</h1></div><p>" +
                    J("ローカルの HTTP サーバーが返したページです。") + "</p></body></html>";
    return response;
}

bool showsTheBand(const QImage& image) {
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 16 && std::abs(c.green() - 0xa0) < 16 && std::abs(c.blue() - 0x50) < 16)
                return true;
        }
    return false;
}

}  // namespace

class BrowserXvfbTest : public QObject {
    Q_OBJECT
public:
    // Before the application object, as the program's entry does: the browser tab's
    // engine is loaded later and needs it.
    static void initMain() { prepareWebEngine(); }

private slots:
    void searchPageLoadsAndShowsInTheTab() {
        HttpServer site(searchPage);
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {});  // not a first start: no wizard waits for an answer
        GuideWindow form(data.make(), {});
        form.resize(900, 640);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const std::string address = site.baseUrl() + "/search?q=" + urlEncode(J("ニュース"));
        form.showWebSearch(address, "search_google.gif");
        QVERIFY(form.browserPane().hasWebEngine());
        QWidget& browser = form.browserPane().webBrowser();
        QSignalSpy loaded(&browser, SIGNAL(loadFinished(bool)));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kLoadTimeoutMs);
        QCOMPARE(loaded.first().first().toBool(), true);

        // The title's CP932 bytes went out percent-encoded (an encoded letter may go out
        // as the letter, which means the same) and came back as the page's.
        QCOMPARE(percentDecode(site.requests().front().query), "q=" + J("ニュース"));
        QCOMPARE(browser.property("title").toString(), u("検索結果 ニュース"));
        QCOMPARE(form.pCtrl().currentWidget()->objectName(), QStringLiteral("TabSheetWeb"));
        // The keyboard goes to the page (Chromium's widget inside the view) as soon as
        // the window is active (Xvfb has no window manager to make it so).
        QWidget* focus = form.focusWidget();
        QVERIFY(focus && (focus == &browser || browser.isAncestorOf(focus)));
        // Chromium has drawn the page into the tab.
        QTRY_VERIFY_WITH_TIMEOUT(showsTheBand(browser.grab().toImage()), kLoadTimeoutMs);

        const QByteArray shots = qgetenv("TAVIMORA_SHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(form.grab().save(QString::fromLocal8Bit(shots) + "/browser-tab.png"));
        }
    }
};

QTEST_MAIN(BrowserXvfbTest)
#include "browser_xvfb.moc"
