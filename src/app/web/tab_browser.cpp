// The browser of the "ブラウザ" tab, built as a module of its own: the program loads it,
// and with it Qt WebEngine (some 20 MB once mapped), only when the tab is first used.
// The program drives it through QWebEngineView's properties and signals ("url",
// "title", loadFinished), so nothing else links WebEngine.

#include <QWebEngineView>

namespace {

// Links that ask for a new window (target="_blank", window.open) open in the tab itself:
// the tab is the program's only browser.
class TabBrowser final : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* tavimoraCreateTabBrowser(QWidget* parent) {
    return new TabBrowser(parent);
}
