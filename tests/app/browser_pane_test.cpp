#include "app/browser_pane.h"

#include <QImage>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

#include "app_fixture.h"
#include "base/files.h"

class BrowserPaneTest : public QObject {
    Q_OBJECT
private slots:
    // The start page names its search image before any search has chosen one: that
    // image shows as nothing, while an image that exists shows as itself.
    void imagesShowAsThemselvesOrAsNothing() {
        AppFixture data;
        QImage red(10, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(QString::fromStdString((data.folder() / "pic.png").string())));
        writeFileAtomic(data.folder() / "default.htm",
                        "<html><body><IMG name=\"SearchEngine\" src=\"\" border=\"0\">"
                        "<img src=\"pic.png\"><img src=\"gone.gif\"></body></html>");
        std::unique_ptr<QTextBrowser> browser(createWebBrowser(nullptr));
        showStartPage(*browser, data.folder());

        for (const char* missing : {"", "gone.gif"}) {
            QImage shown =
                browser
                    ->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(missing)))
                    .value<QImage>();
            QVERIFY2(!shown.isNull(), missing);
            QCOMPARE(shown.size(), QSize(1, 1));
            QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
        }
        QVariant found = browser->loadResource(QTextDocument::ImageResource, QUrl("pic.png"));
        QImage image = found.typeId() == QMetaType::QByteArray
                           ? QImage::fromData(found.toByteArray())
                           : found.value<QImage>();
        QCOMPARE(image.size(), QSize(10, 8));
    }

    // This application was made without prepareWebEngine: the tab does without Chromium
    // (rather than crash) and offers the address as a link for the system's browser.
    void withoutTheEngineTheAddressIsALink() {
        BrowserPane pane;
        pane.navigate("http://127.0.0.1:9/search?q=%94%D4");
        QVERIFY(pane.hasWebBrowser());
        QVERIFY(!pane.hasWebEngine());
        auto* page = qobject_cast<QTextBrowser*>(&pane.webBrowser());
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("WebBrowser1"));
        QVERIFY(page->openExternalLinks());
        QVERIFY(page->toHtml().contains(QStringLiteral("http://127.0.0.1:9/search?q=%94%D4")));
    }
};

QTEST_MAIN(BrowserPaneTest)
#include "browser_pane_test.moc"
