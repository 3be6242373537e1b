#include "app/browser_pane.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/start_page.h"
#include "base/files.h"
#include "ui/qt_text.h"

QTextBrowser* createWebBrowser(QWidget* parent) {
    auto* browser = new QTextBrowser(parent);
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
