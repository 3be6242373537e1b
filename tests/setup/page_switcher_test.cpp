// The page flow of the wizard pages: next and back in page order, the overrides a page
// sets, and pages that pass straight on when entered.

#include "setup/page_switcher.h"

#include <QStackedWidget>
#include <QtTest>

namespace {

// Pages "P0".."P4".
struct Pages {
    // Builds five pages named P0 to P4 in stack order, so a page's index and the digit in its name
    // always match and the tests can give overrides by name.
    Pages() {
        for (int i = 0; i < 5; ++i) {
            auto* page = new QWidget(&stack);
            page->setObjectName(QStringLiteral("P%1").arg(i));
            stack.addWidget(page);
        }
        // Every entry is logged as "index:name" before the test's hook runs, so a hook that jumps
        // on from inside the callback still leaves the page it passed through in the log.
        switcher.onPageEntered = [this](PageSwitcher&, int index, const QString& name) {
            entered << QStringLiteral("%1:%2").arg(index).arg(name);
            if (onEnter) onEnter(index);
        };
    }
    QStackedWidget stack;
    PageSwitcher switcher{stack};
    QStringList entered;
    // Per-test hook called with the entered index; while it is empty, entries are only logged.
    std::function<void(int)> onEnter;
};

}  // namespace

class PageSwitcherTest : public QObject {
    Q_OBJECT
private slots:
    void flow_data();
    void flow();
    void overridesAreClearedOnEveryChange();
    void aPageCanPassStraightOn();
    void restartAnnouncesTheSamePageAgain();
};

// Each row starts on a page, sets the forward and backward overrides (an empty string means none),
// presses next or back, and names the page expected and whether entering it is announced.
void PageSwitcherTest::flow_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("forward");
    QTest::addColumn<QString>("backward");
    QTest::addColumn<bool>("isNext");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("announced");

    QTest::newRow("next in order") << 1 << ""
                                   << "" << true << 2 << true;
    QTest::newRow("back in order") << 2 << ""
                                   << "" << false << 1 << true;
    // At either end the index stays where it is and nothing is announced, so an announcement only
    // comes with an actual move.
    QTest::newRow("next on the last page") << 4 << ""
                                           << "" << true << 4 << false;
    QTest::newRow("back on the first page") << 0 << ""
                                            << "" << false << 0 << false;
    QTest::newRow("forward override") << 1 << "P4"
                                      << "" << true << 4 << true;
    QTest::newRow("forward override ignored by back") << 2 << "P4"
                                                      << "" << false << 1 << true;
    QTest::newRow("backward override") << 3 << ""
                                       << "P0" << false << 0 << true;
    QTest::newRow("backward override ignored by next") << 3 << ""
                                                       << "P0" << true << 4 << true;
    QTest::newRow("forward override to an earlier page") << 3 << "P1"
                                                         << "" << true << 1 << true;
    // "P9" names no page: the switcher stays on P1 and announces nothing, instead of falling back
    // to the next page in order.
    QTest::newRow("unknown override name") << 1 << "P9"
                                           << "" << true << 1 << false;
}

void PageSwitcherTest::flow() {
    QFETCH(int, start);
    QFETCH(QString, forward);
    QFETCH(QString, backward);
    QFETCH(bool, isNext);
    QFETCH(int, expected);
    QFETCH(bool, announced);

    Pages p;
    p.switcher.goTo(start);
    // The goTo to the start page is logged too; clearing here leaves only what next or back
    // caused.
    p.entered.clear();
    p.switcher.setForward(forward);
    p.switcher.setBackward(backward);
    if (isNext)
        p.switcher.next();
    else
        p.switcher.back();
    // The switcher's index and the stack's current widget must agree.
    QCOMPARE(p.switcher.index(), expected);
    QCOMPARE(p.stack.currentIndex(), expected);
    // For expected 4 this is {"4:P4"}; rows that do not move expect an empty log.
    const QStringList want =
        announced ? QStringList{QStringLiteral("%1:P%1").arg(expected)} : QStringList{};
    QCOMPARE(p.entered, want);
}

void PageSwitcherTest::overridesAreClearedOnEveryChange() {
    Pages p;
    p.switcher.goTo(1);
    p.switcher.setForward("P4");
    p.switcher.setBackward("P0");
    // A goTo by name drops both overrides, so the next that follows goes from P2 to P3 in order,
    // not to P4.
    p.switcher.goTo("P2");
    QVERIFY(p.switcher.forward().isEmpty());
    QVERIFY(p.switcher.backward().isEmpty());
    p.switcher.next();
    QCOMPARE(p.switcher.name(), QString("P3"));
}

void PageSwitcherTest::aPageCanPassStraightOn() {
    Pages p;
    // P2 is entered only in passing: it jumps on to P4.
    p.onEnter = [&p](int index) {
        if (index == 2) p.switcher.goTo("P4");
    };
    p.switcher.goTo(1);
    p.switcher.next();
    QCOMPARE(p.switcher.index(), 4);
    // P3 never shows up: the goTo made inside P2's entry replaces the move that was in progress.
    QCOMPARE(p.entered, (QStringList{"1:P1", "2:P2", "4:P4"}));
    // An override set by the page that was passed through does not survive the jump.
    bool passed = false;
    // The passed flag limits the jump to the first entry into P2, so the back below can land on P2
    // without being sent on again.
    p.onEnter = [&p, &passed](int index) {
        if (index == 2 && !passed) {
            passed = true;
            p.switcher.setBackward("P0");
            p.switcher.goTo("P3");
        }
    };
    // Enters P1 again; the hook ignores every index but 2.
    p.switcher.goTo(1);
    p.switcher.next();
    p.switcher.back();
    // Back from P3 goes to P2 in order rather than to P0, because the goTo("P3") made while in P2
    // cleared the backward override set just before it.
    QCOMPARE(p.switcher.index(), 2);
}

void PageSwitcherTest::restartAnnouncesTheSamePageAgain() {
    Pages p;
    p.switcher.goTo(0);
    // Going to the page already shown still announces it again.
    p.switcher.goTo(0);
    QCOMPARE(p.entered, (QStringList{"0:P0", "0:P0"}));
}

QTEST_MAIN(PageSwitcherTest)
#include "page_switcher_test.moc"
