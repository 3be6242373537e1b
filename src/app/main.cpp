// Entry of the GUI: picks the window from the command line ("-b" backup tool, "-e"
// simple window, else the default window) and runs the event loop.

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <memory>
#include <type_traits>

#include "app/browser_pane.h"
#include "app/guide_window.h"
#include "app/run_mode.h"
#include "app/signal_closer.h"
#include "app/simple_window.h"
#include "ui/progress_window.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"
#include "views/backup_window.h"
#include "views/reservation_dialog.h"

namespace fs = std::filesystem;

namespace {

void reportStartFailure(IMessageBox& messages, const char* reason) {
    messages.show(MsgKind::Error,
                  J("起動に必要なファイルを読み込めませんでした。プログラムを終了します。") +
                      "\r\n" + utf8ToSjis(reason),
                  "Tavimora");
}

// Grabs the window into a PNG once it has been laid out and painted, then closes it
// the normal way.
void scheduleScreenshot(QWidget& window, const std::string& file) {
    QTimer::singleShot(500, &window, [&window, file] {
        if (!window.grab().save(QString::fromStdString(file), "PNG"))
            std::cerr << "tavimora: cannot write " << file << std::endl;
        window.close();
    });
}

template <class Form>
int run(QApplication& app, const Platform& platform, const fs::path& exeFolder,
        const CommandLine& cmd) {
    // The main window comes first; its creation runs the start-up.
    std::unique_ptr<Form> form;
    try {
        form = std::make_unique<Form>(platform, exeFolder);
    } catch (const std::exception& e) {
        reportStartFailure(platform.messages, e.what());
        return 1;
    }
    // A cancelled first-start wizard has closed the window already.
    if constexpr (std::is_base_of_v<MainWindowBase, Form>)
        if (form->firstStartCancelled()) return 0;
    ProgressWindow progressWindow;
    form->setProgressForm(&progressWindow);
    // The main windows share one reservation dialog; the backup tool has none.
    std::unique_ptr<ReservationDialog> reservationDialog;
    if constexpr (std::is_base_of_v<MainWindowBase, Form>) {
        reservationDialog = std::make_unique<ReservationDialog>();
        form->setReservationDialog(reservationDialog.get());
    }
    QObject::connect(form.get(), &Form::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A signal can still come in while the window is being destroyed (a message box about
    // a file that could not be saved runs the event loop): there is nothing to close then.
    SignalCloser closer([&form] {
        if (form) form->close();
    });
    form->show();
    if (!cmd.screenshot.empty()) scheduleScreenshot(*form, cmd.screenshot);
    int status = app.exec();
    form->hide();
    // The window goes before the progress window: stopping its runners takes their
    // messages out of it.
    form.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    SignalCloser::install();
    CommandLine cmd;
    try {
        cmd = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const CommandLineError& e) {
        std::cerr << "tavimora: " << e.what() << "\n" << kCommandLineUsage << "\n";
        return 2;
    }
    if (cmd.help) {
        std::cout << kCommandLineUsage << "\n";
        return 0;
    }

    if (!cmd.dataDir.empty()) {
        // Everything of the run is kept there: a folder that does not exist yet is made,
        // rather than losing the settings at the end.
        std::error_code ec;
        const fs::path dataFolder = fs::absolute(cmd.dataDir, ec);
        if (!ec) fs::create_directories(dataFolder, ec);
        if (ec || !fs::is_directory(dataFolder, ec)) {
            std::cerr << "tavimora: cannot use " << cmd.dataDir << " as the data folder"
                      << (ec ? ": " + ec.message() : std::string()) << std::endl;
            return 2;
        }
    }

    prepareWebEngine();  // before the application object: Chromium reads it once
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // closing the main window ends the loop
    installJapaneseFont();
    installJapaneseTranslations();
    fs::path exeFolder = QCoreApplication::applicationDirPath().toStdString();
    fs::path folder = cmd.dataDir.empty() ? exeFolder : fs::absolute(cmd.dataDir);
    QtPlatform qtPlatform(isHeadlessPlatform());
    MainWindowBase::setUnattended(!cmd.screenshot.empty());
    Platform platform = qtPlatform.make(folder);

    switch (cmd.mode) {
        case RunMode::Backup:
            return run<BackupWindow>(app, platform, exeFolder, cmd);
        case RunMode::Simple:
            return run<SimpleWindow>(app, platform, exeFolder, cmd);
        case RunMode::Default:
            break;
    }
    return run<GuideWindow>(app, platform, exeFolder, cmd);
}
