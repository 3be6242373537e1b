#pragma once
// The browser tab of the default window (an embedded Chromium, Qt WebEngine) and the
// start-page strips of both windows (a light Qt HTML view over "default.htm").

#include <QUrl>
#include <QWidget>
#include <filesystem>

#include "base/text_encoding.h"

class QTextBrowser;

class BrowserPane final : public QWidget {
    Q_OBJECT
public:
    explicit BrowserPane(QWidget* parent = nullptr);
    ~BrowserPane() override;
    BrowserPane(const BrowserPane&) = delete;
    BrowserPane& operator=(const BrowserPane&) = delete;

    // The embedded browser, a QWebEngineView. Chromium is loaded and started on first
    // use (the tab first shown or a search opened), so a run that never shows the tab
    // never pays for it. Without the engine module (or without prepareWebEngine before
    // the application) the tab shows a plain page offering the address as a link for
    // the system's browser.
    QWidget& webBrowser();
    bool hasWebBrowser() const { return webBrowser1_ != nullptr; }
    bool hasWebEngine() const { return engine_; }
    // Opens `address` (CP932; a search address comes percent-encoded) in the browser.
    void navigate(const SjisString& address);
    // The address last handed to the browser (empty before any).
    const QUrl& address() const { return address_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* webBrowser1_ = nullptr;
    bool engine_ = false;
    QUrl address_;
};

// Settings Chromium reads once, when the first browser is made: call before the
// QApplication is constructed (and again harmlessly later). Running as root, the
// Chromium sandbox is switched off (QTWEBENGINE_DISABLE_SANDBOX), since Chromium
// refuses to start with it there.
void prepareWebEngine();

// A view set up the way every start-page strip is: links open externally.
QTextBrowser* createWebBrowser(QWidget* parent);

// Shows "default.htm" of `folder` (CP932) in `browser`, with relative images resolved
// in that folder. Throws FileError when the page cannot be read.
void showStartPage(QTextBrowser& browser, const std::filesystem::path& folder);
