#pragma once
// Drives the pages of a stacked widget the way a wizard walks them: next and back
// follow the page order unless a page has named another target (a forward or backward
// override), and each page entered is announced, so that its handler can set the
// buttons, start work or pass straight on to another page.

#include <QObject>
#include <QString>
#include <functional>

class QStackedWidget;

class PageSwitcher final : public QObject {
    Q_OBJECT
public:
    // Pages are found by their object names. Nothing is announced until the first goTo.
    explicit PageSwitcher(QStackedWidget& pages, QObject* parent = nullptr);
    PageSwitcher(const PageSwitcher&) = delete;
    PageSwitcher& operator=(const PageSwitcher&) = delete;

    QStackedWidget& pages() const { return pages_; }
    int index() const;
    QString name() const;  // object name of the current page

    // Shows the page and announces it, also when it is the current one (a restart).
    // An index out of range does nothing.
    void goTo(int index);
    // The first page with that object name; none does nothing.
    void goTo(const QString& name);
    // The forward override's page when one is set, else the following page (nothing
    // on the last page).
    void next();
    // The backward override's page when one is set, else the preceding page.
    void back();

    // Cleared at every page change, before the page is announced.
    void setForward(const QString& name) { forward_ = name; }
    void setBackward(const QString& name) { backward_ = name; }
    const QString& forward() const { return forward_; }
    const QString& backward() const { return backward_; }

    // Raised after the page has been shown; a handler may go on to another page.
    std::function<void(PageSwitcher& sender, int index, const QString& name)> onPageEntered;

private:
    QStackedWidget& pages_;
    QString forward_;
    QString backward_;
};
