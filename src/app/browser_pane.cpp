#include "app/browser_pane.h"

#include <QImage>
#include <QPixmap>
#include <QTextBrowser>
#include <QUrl>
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

}  // namespace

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
    webBrowser1_ = createWebBrowser(this);
    layout->addWidget(webBrowser1_);
}

void BrowserPane::navigate(const SjisString& address) {
    QString url = fromSjis(address);
    QUrl parsed(url);
    if (parsed.isLocalFile()) {
        webBrowser1_->setSource(parsed);
        return;
    }
    webBrowser1_->setHtml(
        QStringLiteral("<p><a href=\"%1\">%2</a></p>")
            .arg(parsed.toString(QUrl::FullyEncoded).toHtmlEscaped(), url.toHtmlEscaped()));
}

void showStartPage(QTextBrowser& browser, const std::filesystem::path& folder) {
    std::filesystem::path page = startPagePath(folder);
    QString html = fromSjis(readFileBytes(page));
    QString base = QString::fromStdString(folder.string());
    browser.setSearchPaths({base});
    browser.document()->setBaseUrl(QUrl::fromLocalFile(base + QLatin1Char('/')));
    browser.setHtml(html);
}
