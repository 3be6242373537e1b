/*
 * Checks the Qt implementations of the platform seams. Timers and the dispatcher are driven by
 * QTRY_ macros and qWait, which spin the Qt event loop; the tests expect nothing to fire or be
 * delivered without it. Message boxes are built and inspected without being shown, and the
 * offscreen box is checked by the answers it gives at once. The text conversions between CP932 and
 * QString and the form font are checked as well.
 */
#include "ui/qt_platform.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

#include "ui/qt_text.h"

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void qtsOwnTextsAreJapanese() {
        QVERIFY(installJapaneseTranslations());
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // QVERIFY2 prints the button's actual text when the translated word is missing.
        QVERIFY2(box.button(QMessageBox::Yes)->text().contains(qj("はい")),
                 qPrintable(box.button(QMessageBox::Yes)->text()));
        QVERIFY(box.button(QMessageBox::No)->text().contains(qj("いいえ")));
    }

    void timerFiresWhileEnabled() {
        QtTimerFactory factory;
        std::unique_ptr<ITimer> timer = factory.createTimer();
        int fired = 0;
        timer->onTimer = [&] { ++fired; };
        timer->setInterval(10);
        QCOMPARE(timer->interval(), 10);
        QVERIFY(!timer->enabled());
        timer->setEnabled(true);
        QVERIFY(timer->enabled());
        // At least two firings within 2 seconds show the 10 ms timer repeats instead of firing
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(fired >= 2, 2000);
        timer->setEnabled(false);
        int stopped = fired;
        // 50 ms is five 10 ms intervals; an unchanged count shows that disabling stopped it.
        QTest::qWait(50);
        QCOMPARE(fired, stopped);
    }

    void dispatcherRunsWorkOnTheUiThreadInOrder() {
        QtDispatcher dispatcher;
        std::vector<int> order;
        std::atomic<bool> onUiThread{true};
        QThread* ui = QThread::currentThread();
        // Posts from a plain std::thread, so the work crosses from another thread to the UI
        // thread.
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i)
                dispatcher.post([&, i] {
                    if (QThread::currentThread() != ui) onUiThread = false;
                    // order is written only by the posted work, which runs on the UI thread, so
                    // the worker never touches it.
                    order.push_back(i);
                });
        });
        worker.join();
        // The worker has already posted all three items at this point.
        QVERIFY(order.empty());  // nothing runs before the loop does
        QTRY_COMPARE(order.size(), size_t{3});
        QCOMPARE(order, (std::vector<int>{0, 1, 2}));
        // Every item checked its thread when it ran; one run elsewhere would have cleared the
        // flag.
        QVERIFY(onUiThread);
    }

    void dispatcherDropsWorkWhenGone() {
        bool ran = false;
        {
            QtDispatcher dispatcher;
            dispatcher.post([&] { ran = true; });
        }
        QTest::qWait(20);
        QVERIFY(!ran);
    }

    // Each MsgKind maps to an icon and buttons; only Confirmation gets Yes and No, the others a
    // single Ok.
    void messageBoxKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::newRow("information")
            << int(MsgKind::Information) << int(QMessageBox::Information) << int(QMessageBox::Ok);
        QTest::newRow("warning") << int(MsgKind::Warning) << int(QMessageBox::Warning)
                                 << int(QMessageBox::Ok);
        QTest::newRow("error") << int(MsgKind::Error) << int(QMessageBox::Critical)
                               << int(QMessageBox::Ok);
        QTest::newRow("confirmation") << int(MsgKind::Confirmation) << int(QMessageBox::Question)
                                      << int(QMessageBox::Yes | QMessageBox::No);
    }
    void messageBoxKinds() {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        // build returns the box without showing it, so its icon, buttons and texts can be read
        // directly.
        auto box = QtMessageBox::build(static_cast<MsgKind>(kind), J("予約の削除に失敗しました。"),
                                       J("確認"));
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(int(box->standardButtons()), buttons);
        QCOMPARE(box->text(), QString::fromUtf8("予約の削除に失敗しました。"));
        QCOMPARE(box->windowTitle(), QString::fromUtf8("確認"));
    }

    void headlessBoxAnswersWithoutWaiting() {
        QtMessageBox box(true);
        // The offscreen box answers at once: Ok for a warning and No for a confirmation.
        QCOMPARE(box.show(MsgKind::Warning, J("警告"), "Tavimora"), MsgResult::Ok);
        QCOMPARE(box.show(MsgKind::Confirmation, J("よろしいですか？"), "Tavimora"), MsgResult::No);
        QVERIFY(isHeadlessPlatform());  // the tests run offscreen
    }

    void textCrossesTheBoundary() {
        const char* utf8 = "番組表～ＲＤ①";
        QCOMPARE(fromSjis(J(utf8)), QString::fromUtf8(utf8));
        QCOMPARE(toSjis(QString::fromUtf8(utf8)), J(utf8));
        QCOMPARE(qj(utf8), QString::fromUtf8(utf8));
        size_t replaced = 0;
        // An emoji has no CP932 form: it becomes '?' and the counter reports one replacement.
        QCOMPARE(toSjis(QString::fromUtf8("a😀b"), &replaced), SjisString("a?b"));
        QCOMPARE(replaced, size_t{1});
        // Bytes that cannot be decoded become one U+FFFD replacement character.
        QCOMPARE(fromSjis("\x82"), QString(QChar(0xFFFD)));
    }

    void formFontHasJapaneseFallback() {
        QFont font = formFont(16);
        QCOMPARE(font.pixelSize(), 16);
        // The pixel size is kept and "IPAGothic" is among the font's families.
        QVERIFY(font.families().contains(QStringLiteral("IPAGothic")));
    }
};

// QTEST_MAIN creates the Qt application whose event loop the timer and dispatcher tests rely on.
QTEST_MAIN(PlatformTest)
#include "qt_platform_test.moc"
