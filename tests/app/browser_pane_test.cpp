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
};

QTEST_MAIN(BrowserPaneTest)
#include "browser_pane_test.moc"
