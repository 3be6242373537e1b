// Entry of the GUI: picks the window from the command line ("-b" backup tool, "-e"
// simple window, else the default window) and runs the event loop.

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/simple_window.h"
#include "app/guide_window.h"
#include "ui/progress_window.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"
#include "app/run_mode.h"
#include "app/signal_closer.h"
#include "views/backup_window.h"

namespace fs = std::filesystem;

namespace {

void ReportStartFailure(IMessageBox& messages, const char* reason) {
    messages.Show(MsgKind::Error,
                  J("起動に必要なファイルを読み込めませんでした。プログラムを終了します。") +
                      "\r\n" + Utf8ToSjis(reason),
                  "Tavimora");
}

// Grabs the window into a PNG once it has been laid out and painted, then closes it
// the normal way.
void ScheduleScreenshot(QWidget& window, const std::string& file) {
    QTimer::singleShot(500, &window, [&window, file] {
        if (!window.grab().save(QString::fromStdString(file), "PNG"))
            std::cerr << "tavimora: cannot write " << file << std::endl;
        window.close();
    });
}

template <class Form>
int Run(QApplication& app, const TPlatform& platform, const fs::path& exeFolder,
        const TCommandLine& cmd) {
    // The main window comes first; its creation runs the start-up.
    std::unique_ptr<Form> form;
    try {
        form = std::make_unique<Form>(platform, exeFolder);
    } catch (const std::exception& e) {
        ReportStartFailure(platform.Messages, e.what());
        return 1;
    }
    TProcForm procForm;
    form->SetProgressForm(&procForm);
    // The main windows' reservation dialog (TRdRecSettingForm) is created here.
    QObject::connect(form.get(), &Form::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A signal can still come in while the window is being destroyed (a message box about
    // a file that could not be saved runs the event loop): there is nothing to close then.
    TSignalCloser closer([&form] {
        if (form) form->close();
    });
    form->show();
    if (!cmd.Screenshot.empty()) ScheduleScreenshot(*form, cmd.Screenshot);
    int status = app.exec();
    form->hide();
    // The window goes before the progress window: stopping its runners takes their
    // messages out of it.
    form.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    TSignalCloser::Install();
    TCommandLine cmd;
    try {
        cmd = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const CommandLineError& e) {
        std::cerr << "tavimora: " << e.what() << "\n"
                  << "usage: tavimora [-e | -b] [--data-dir DIR]\n";
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // closing the main window ends the loop
    InstallJapaneseFont();
    fs::path exeFolder = QCoreApplication::applicationDirPath().toStdString();
    fs::path folder = cmd.DataDir.empty() ? exeFolder : fs::absolute(cmd.DataDir);
    QtPlatform qtPlatform(IsHeadlessPlatform());
    TPlatform platform = qtPlatform.Make(folder);

    switch (cmd.Mode) {
        case TRunMode::Backup:
            return Run<TFormRdRecBackup>(app, platform, exeFolder, cmd);
        case TRunMode::Simple:
            return Run<TMainForm>(app, platform, exeFolder, cmd);
        case TRunMode::Default:
            break;
    }
    return Run<TMainProForm>(app, platform, exeFolder, cmd);
}
