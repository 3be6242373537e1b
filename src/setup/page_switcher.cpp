/*
 * Forwards the page index and name to the stacked widget, and both goTo overloads, next and back
 * all end in goTo(int). goTo(int) clears the overrides before announcing the page, so a handler
 * can set new ones for the page it has just entered.
 */
#include "setup/page_switcher.h"

#include <QStackedWidget>

PageSwitcher::PageSwitcher(QStackedWidget& pages, QObject* parent)
    : QObject(parent), pages_(pages) {}

int PageSwitcher::index() const { return pages_.currentIndex(); }

QString PageSwitcher::name() const {
    const QWidget* page = pages_.currentWidget();
    return page ? page->objectName() : QString();
}

void PageSwitcher::goTo(int index) {
    if (index < 0 || index >= pages_.count()) return;
    pages_.setCurrentIndex(index);
    forward_.clear();
    backward_.clear();
    // The overrides are already empty at this point, so whatever the handler sets applies to this
    // page only.
    if (onPageEntered) onPageEntered(*this, index, pages_.widget(index)->objectName());
}

void PageSwitcher::goTo(const QString& name) {
    for (int i = 0; i < pages_.count(); ++i)
        if (pages_.widget(i)->objectName() == name) {
            goTo(i);
            return;
        }
}

void PageSwitcher::next() {
    if (!forward_.isEmpty())
        goTo(forward_);
    else
        goTo(index() + 1);
}

void PageSwitcher::back() {
    if (!backward_.isEmpty())
        goTo(backward_);
    else
        goTo(index() - 1);
}
