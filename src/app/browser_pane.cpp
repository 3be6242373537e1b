#include "app/browser_pane.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QLibrary>
#include <QPixmap>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/start_page.h"
#include "base/files.h"
#include "ui/qt_text.h"

namespace {

bool showsAnImage(const QVariant& resource) {
    if (!resource.isValid()) return false;
    if (resource.typeId() == QMetaType::QByteArray)
        return !QImage::fromData(resource.toByteArray()).isNull();
    return !resource.value<QImage>().isNull() || !resource.value<QPixmap>().isNull();
}

// An image the page names but that cannot be had (the start page's search image before
// any search) shows as nothing rather than as a broken-image icon.
class PageBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource || showsAnImage(resource)) return resource;
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
};

// The engine module beside the program; loaded once and never unloaded (WebEngine does
// not survive an unload).
using CreateTabBrowser = QWidget* (*)(QWidget* parent);
CreateTabBrowser tabBrowserFactory() {
    static const CreateTabBrowser create = [] {
        QLibrary module(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/tavimora-webview"));
        auto found = reinterpret_cast<CreateTabBrowser>(module.resolve("tavimoraCreateTabBrowser"));
        if (!found)
            qWarning("tavimora: the browser tab has no web engine: %s",
                     qPrintable(module.errorString()));
        return found;
    }();
    return create;
}

QUrl toUrl(const SjisString& address) {
    const QString text = fromSjis(address).trimmed();
    // Tolerant parsing keeps the percent-encoded CP932 bytes of a search address as they
    // are; an address without a scheme ("www.example.com") is taken as a web address.
    QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty()) url = QUrl::fromUserInput(text);
    return url;
}

}  // namespace

void prepareWebEngine() {
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QTextBrowser* createWebBrowser(QWidget* parent) {
    auto* browser = new PageBrowser(parent);
    browser->setObjectName("WebBrowser1");
    browser->setOpenExternalLinks(true);
    return browser;
}

BrowserPane::BrowserPane(QWidget* parent) : QWidget(parent) {
    setObjectName("FrameWeb");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

BrowserPane::~BrowserPane() = default;

QWidget& BrowserPane::webBrowser() {
    if (!webBrowser1_) {
        prepareWebEngine();
        // Chromium draws through a context shared from the start of the application: an
        // application made without it (prepareWebEngine came too late) gets the plain
        // page instead of a crash.
        const bool shared = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
        if (!shared) qWarning("tavimora: prepareWebEngine() was not called before QApplication");
        if (CreateTabBrowser create = shared ? tabBrowserFactory() : nullptr) {
            webBrowser1_ = create(this);
            engine_ = true;
        } else {
            webBrowser1_ = createWebBrowser(this);
        }
        webBrowser1_->setObjectName("WebBrowser1");
        layout()->addWidget(webBrowser1_);
        setFocusProxy(webBrowser1_);
    }
    return *webBrowser1_;
}

void BrowserPane::navigate(const SjisString& address) {
    address_ = toUrl(address);
    QWidget& browser = webBrowser();
    if (engine_) {
        browser.setProperty("url", address_);
        return;
    }
    auto& plain = static_cast<QTextBrowser&>(browser);
    if (address_.isLocalFile()) {
        plain.setSource(address_);
        return;
    }
    plain.setHtml(QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                      .arg(address_.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                           fromSjis(address).toHtmlEscaped()));
}

void BrowserPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    webBrowser();
}

void showStartPage(QTextBrowser& browser, const std::filesystem::path& folder) {
    std::filesystem::path page = startPagePath(folder);
    QString html = fromSjis(readFileBytes(page));
    QString base = QString::fromStdString(folder.string());
    browser.setSearchPaths({base});
    browser.document()->setBaseUrl(QUrl::fromLocalFile(base + QLatin1Char('/')));
    browser.setHtml(html);
}
