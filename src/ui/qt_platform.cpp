/*
 * Adapts Qt to the core's platform interfaces: a QTimer behind ITimer, a QMessageBox (or standard
 * error when headless) behind IMessageBox, and a queued call behind IDispatcher. QtPlatform owns
 * one of each seam and hands out references to them in a Platform, so it must outlive every
 * Platform that make returns.
 */
#include "ui/qt_platform.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <iostream>

#include "ui/qt_text.h"

QtTimer::QtTimer() {
    // New timers tick once a second until setInterval changes it.
    timer_.setInterval(1000);
    // The lambda's context is the timer itself, so the connection ends when the timer is
    // destroyed.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (onTimer) onTimer();
    });
}

void QtTimer::setInterval(int ms) { timer_.setInterval(ms); }
int QtTimer::interval() const { return timer_.interval(); }

void QtTimer::setEnabled(bool enabled) {
    // Enabling a timer that is already running returns here, because QTimer::start would otherwise
    // restart the interval from zero.
    if (enabled == timer_.isActive()) return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

bool QtTimer::enabled() const { return timer_.isActive(); }

std::unique_ptr<ITimer> QtTimerFactory::createTimer() { return std::make_unique<QtTimer>(); }

QtMessageBox::QtMessageBox(bool headless) : headless_(headless) {}

std::unique_ptr<QMessageBox> QtMessageBox::build(MsgKind kind, const SjisString& text,
                                                 const SjisString& caption) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(fromSjis(caption));
    // Windows line ends become "\n", so no stray carriage returns show in the box.
    box->setText(fromSjis(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    switch (kind) {
        case MsgKind::Information:
            box->setIcon(QMessageBox::Information);
            box->setStandardButtons(QMessageBox::Ok);
            break;
        case MsgKind::Warning:
            box->setIcon(QMessageBox::Warning);
            box->setStandardButtons(QMessageBox::Ok);
            break;
        case MsgKind::Error:
            box->setIcon(QMessageBox::Critical);
            box->setStandardButtons(QMessageBox::Ok);
            break;
        case MsgKind::Confirmation:
            box->setIcon(QMessageBox::Question);
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // A confirmation defaults to No, so pressing Enter without choosing never agrees.
            box->setDefaultButton(QMessageBox::No);
            break;
    }
    return box;
}

MsgResult QtMessageBox::show(MsgKind kind, const SjisString& text, const SjisString& caption) {
    if (headless_) {
        const char* tag = kind == MsgKind::Error          ? "error"
                          : kind == MsgKind::Warning      ? "warning"
                          : kind == MsgKind::Confirmation ? "question"
                                                          : "info";
        std::cerr << tag << ": ";
        if (!caption.empty()) std::cerr << sjisToUtf8(caption) << ": ";
        std::cerr
            << fromSjis(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).toStdString()
            << std::endl;
        // Example: a headless confirmation with caption "A" prints "question: A: text" and answers
        // No.
        return kind == MsgKind::Confirmation ? MsgResult::No : MsgResult::Ok;
    }
    auto box = build(kind, text, caption);
    switch (box->exec()) {
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        case QMessageBox::Ok:
            return MsgResult::Ok;
        default:
            // Any other result, such as a box closed without pressing a button, counts as No for a
            // confirmation and Cancel otherwise.
            return kind == MsgKind::Confirmation ? MsgResult::No : MsgResult::Cancel;
    }
}

QtDispatcher::QtDispatcher() = default;

void QtDispatcher::post(std::function<void()> work) {
    // The call is queued on context_'s thread. Qt discards queued calls whose context object has
    // been destroyed.
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

QtPlatform::QtPlatform(bool headlessMessages) : messages_(headlessMessages) {}

Platform QtPlatform::make(const std::filesystem::path& folder) {
    return Platform{clock_, timers_, messages_, dispatcher_, folder};
}

bool isHeadlessPlatform() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }
