#pragma once
// The browser tab of the default window and the start-page strips: a Qt HTML view.

#include <QWidget>
#include <filesystem>

#include "base/text_encoding.h"

class QTextBrowser;

class BrowserPane final : public QWidget {
    Q_OBJECT
public:
    explicit BrowserPane(QWidget* parent = nullptr);
    BrowserPane(const BrowserPane&) = delete;
    BrowserPane& operator=(const BrowserPane&) = delete;

    QTextBrowser& webBrowser() { return *webBrowser1_; }
    // The HTML view shows local pages only; a web address is offered as a link that
    // opens in the system's browser.
    void navigate(const SjisString& address);

private:
    QTextBrowser* webBrowser1_;
};

// A view set up the way every browser of the windows is: links open externally.
QTextBrowser* createWebBrowser(QWidget* parent);

// Shows "default.htm" of `folder` (CP932) in `browser`, with relative images resolved
// in that folder. Throws FileError when the page cannot be read.
void showStartPage(QTextBrowser& browser, const std::filesystem::path& folder);
