#pragma once
// "予約情報の保存／復元": copies a recorder's reservations into a reservation file, or
// a file's reservations into a recorder.

#include <QWidget>
#include <filesystem>
#include <memory>

#include "store/platform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TProcForm;
class TSharedObjectsScope;

class TFormRdRecBackup final : public QWidget {
    Q_OBJECT
public:
    // Creation runs the start-up (the model list); throws FileError without "define.ini".
    TFormRdRecBackup(const TPlatform& platform, std::filesystem::path fallbackFolder,
                     QWidget* parent = nullptr);
    ~TFormRdRecBackup() override;
    TFormRdRecBackup(const TFormRdRecBackup&) = delete;
    TFormRdRecBackup& operator=(const TFormRdRecBackup&) = delete;

    // One side of the copy: a recorder page and a file page, tabs hidden.
    struct TSide {
        QStackedWidget* Pages;
        QWidget* RdPage;
        QWidget* FilePage;
        QComboBox* CBoxModel;
        QLineEdit* EditAddress;
        QLineEdit* EditUser;
        QLineEdit* EditPassword;
        QCheckBox* CheckSecurity;
        QListWidget* ListRd;
        QLabel* LabelFile;
        QPushButton* BtnBrowse;
        QListWidget* ListFile;
    };
    // The progress window that ShowProgress / HideProgress drive during a run; main
    // hands it over after creating it.
    void SetProgressForm(TProcForm* form) { procForm_ = form; }
    TProcForm* ProgressForm() const { return procForm_; }

    const TSide& Source() const { return source_; }
    const TSide& Target() const { return target_; }

signals:
    // The window accepted its close: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TSide BuildSide(QWidget& group, const char* prefix);
    void FormShow();
    void ActionChange();
    void SecurityChange();

    std::unique_ptr<TSharedObjectsScope> shared_;
    QComboBox* cBoxAction_;
    TSide source_;
    TSide target_;
    QProgressBar* progressBar_;
    QPushButton* btnExecute_;
    TProcForm* procForm_ = nullptr;
    bool shown_ = false;
};
