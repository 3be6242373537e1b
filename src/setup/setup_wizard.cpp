/*
 * Walks a first-time user through setup on a working copy of the configuration. The outer stack
 * runs Start, TV channels, "use a recorder?", a pass-through page that adds or removes the
 * recorder, recorder definition, recorder channels, and Stop. Three of these pages hold nested
 * stacks with their own PageSwitcher; next and back act on the active nested stack, and entering a
 * nested Stop page advances the outer one. Area, channel and recorder reads are asynchronous. Each
 * read takes a new value of the shared serial_ counter, and its result arrives through a
 * zero-delay timer that drops it once serial_ has moved on. Address and port text is checked by
 * the free parse functions.
 */
#include "setup/setup_wizard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "base/field_date_time.h"
#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"
#include "guide/reading_driver.h"
#include "recorder/recorder_client.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "runtime/shared_objects.h"
#include "setup/channel_assignment.h"
#include "setup/page_switcher.h"
#include "ui/qt_text.h"

namespace {

// The scheme used when none is typed, and the prefix of the host that a chosen model fills in.
constexpr const char* kHttp = "http://";

// Looks for blanks anywhere in the text. trimmed only strips spaces and tabs at the ends, so inner
// blanks, and CR or LF at the ends, are caught here.
bool hasBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Strips spaces and tabs only; other whitespace at the ends is left for hasBlank to refuse.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A whole decimal number (with an optional minus), or false.
bool decimal(std::string_view text, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') value = -value;
    return true;
}

QLabel* heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(qj(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Hidden until showError gives it text.
QLabel* errorLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #C00000;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// A page with its prompt at the top.
QWidget* addPage(QStackedWidget& pages, const char* name, const char* prompt) {
    auto* page = new QWidget(&pages);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    if (prompt) layout->addWidget(heading(prompt, page));
    pages.addWidget(page);
    return page;
}

// Relies on addPage having given every page a QVBoxLayout.
QVBoxLayout& layoutOf(QWidget* page) { return *static_cast<QVBoxLayout*>(page->layout()); }

// An empty text hides the label.
void showError(QLabel& label, const SjisString& text) {
    label.setText(fromSjis(text));
    label.setVisible(!text.empty());
}

}  // namespace

RecorderAddress parseRecorderAddress(const SjisString& text) {
    RecorderAddress out;
    std::string_view rest = trimmed(text);
    if (rest.empty()) {
        out.error = J("アクセス名またはＩＰアドレスを入力してください。");
        return out;
    }
    if (hasBlank(rest)) {
        out.error = J("アドレスに空白は使えません。");
        return out;
    }
    std::string scheme = kHttp;
    if (const size_t colon = rest.find("://"); colon != std::string_view::npos) {
        std::string given(rest.substr(0, colon));
        for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (given != "http" && given != "https") {
            out.error = J("アドレスは「http://」で始めるか、ホスト名だけを入力してください。");
            return out;
        }
        scheme = given + "://";
        rest.remove_prefix(colon + 3);
    }
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.find_first_of("/?#@") != std::string_view::npos) {
        out.error = J("アドレスにはホスト名またはＩＰアドレスだけを入力してください。");
        return out;
    }
    // The last colon separates the port. Its text must be a whole number from 1 to 65535, so
    // "rd:0" and "rd:80x" are refused.
    if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        long long port = 0;
        if (!decimal(rest.substr(colon + 1), port) || port < 1 || port > 65535) {
            out.error = J("アドレスの後のポート番号が正しくありません。");
            return out;
        }
        out.port = static_cast<int>(port);
        rest = rest.substr(0, colon);
    }
    // Reached when nothing precedes the port, as in ":8080". The port read just before is cleared
    // again.
    if (rest.empty()) {
        out.port = 0;
        out.error = J("アクセス名またはＩＰアドレスを入力してください。");
        return out;
    }
    out.host = scheme + std::string(rest);
    out.ok = true;
    return out;
}

// A field that is not a number, including an empty one, is accepted with the struct's default
// port; only out-of-range numbers are refused. Examples: " 8080 " gives 8080, "" is accepted, "0"
// and "70000" are refused.
RecorderPort parseRecorderPort(const SjisString& text) {
    RecorderPort out;
    long long value = 0;
    if (!decimal(trimmed(text), value)) {
        out.ok = true;  // as the recorders ship
        return out;
    }
    if (value < 1 || value > 65535) {
        out.error = J("ポート番号は1～65535の範囲で入力してください。");
        return out;
    }
    out.port = static_cast<int>(value);
    out.ok = true;
    return out;
}

SetupWizard::SetupWizard(Configuration& copy, const SetupWizardLinks& links, QWidget* parent)
    : QDialog(parent), copy_(copy), links_(links) {
    setObjectName("SettingWizForm");
    setWindowTitle(qj("設定ウイザード"));
    setFont(formFont(14));
    resize(600, 440);
    buildPages();
    // Goes to Start only after every page exists, so the entry handler can set the buttons.
    switcher_->goTo(Start);
}

SetupWizard::~SetupWizard() {
    // No result may reach a page that is going away.
    ++serial_;
    // Then destroys the reader objects whose callbacks capture this.
    recorderClient_.reset();
    discoveries_.clear();
    areaDiscovery_.reset();
}

// Outer pages are added in the order Start, TvCh, RdUsed, RdUseGet, RdDef, RdCh, Stop, which the
// page indices used by next, back and wizardPageEntered depend on. RdUseGet has no content;
// entering it only redirects.
void SetupWizard::buildPages() {
    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("PageControl");
    layout->addWidget(pages_, 1);

    addPage(*pages_, "TabSheetStart", "設定を開始します。");
    QWidget* tvCh = addPage(*pages_, "TabSheetTvCh", nullptr);
    layoutOf(tvCh).addWidget(buildChannelPart());
    QWidget* used = addPage(*pages_, "TabSheetRdUsed",
                            "東芝製HDD/DVDレコーダRDシリーズをこのソフトから使いますか？");
    radioRdYes_ = new QRadioButton(qj("はい、使います。"), used);
    radioRdYes_->setObjectName("RadioRdYes");
    radioRdNo_ = new QRadioButton(qj("いいえ、使用しません。"), used);
    radioRdNo_->setObjectName("RadioRdNo");
    radioRdYes_->setChecked(true);
    layoutOf(used).addWidget(radioRdYes_);
    layoutOf(used).addWidget(radioRdNo_);
    layoutOf(used).addStretch();
    addPage(*pages_, "TabSheetRdUseGet", nullptr);
    QWidget* def = addPage(*pages_, "TabSheetRdDef", nullptr);
    layoutOf(def).addWidget(buildRecorderPart());
    QWidget* ch = addPage(*pages_, "TabSheetRdCh", nullptr);
    layoutOf(ch).addWidget(buildRecorderChannelPart());
    addPage(*pages_, "TabSheetStop", "設定は終了しました。");
    // Pages holding a nested stack get no trailing stretch, so the nested stack fills them.
    for (int i = 0; i < pages_->count(); ++i)
        if (i != TvCh && i != RdDef && i != RdCh) layoutOf(pages_->widget(i)).addStretch();

    auto* buttons = new QHBoxLayout;
    btnBack_ = new QPushButton(qj("<< 戻る"), this);
    btnBack_->setObjectName("BtnBack");
    btnNext_ = new QPushButton(qj("次へ >>"), this);
    btnNext_->setObjectName("BtnNext");
    btnFinish_ = new QPushButton(qj("設定終了"), this);
    btnFinish_->setObjectName("BtnFinish");
    btnCancel_ = new QPushButton(qj("キャンセル"), this);
    btnCancel_->setObjectName("BtnCancel");
    // With autoDefault off, Enter in a line edit presses no button; only Stop makes Finish the
    // default.
    for (QPushButton* b : {btnBack_, btnNext_, btnFinish_, btnCancel_}) b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnBack_);
    buttons->addWidget(btnNext_);
    buttons->addSpacing(16);
    buttons->addWidget(btnFinish_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons);
    connect(btnBack_, &QPushButton::clicked, this, &SetupWizard::back);
    connect(btnNext_, &QPushButton::clicked, this, &SetupWizard::next);
    // Finish accepts as it stands, but it is enabled only on Stop.
    connect(btnFinish_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The switchers are created after every stack exists, since each takes its stack. Each entry
    // hook forwards to that stack's page handler.
    switcher_ = new PageSwitcher(*pages_, this);
    switcher_->onPageEntered = [this](PageSwitcher&, int index, const QString&) {
        wizardPageEntered(index);
    };
    channelSwitcher_ = new PageSwitcher(*channelPages_, this);
    channelSwitcher_->onPageEntered = [this](PageSwitcher&, int, const QString& name) {
        channelPageEntered(name);
    };
    recorderSwitcher_ = new PageSwitcher(*recorderPages_, this);
    recorderSwitcher_->onPageEntered = [this](PageSwitcher&, int, const QString& name) {
        recorderPageEntered(name);
    };
    recorderChannelSwitcher_ = new PageSwitcher(*recorderChannelPages_, this);
    recorderChannelSwitcher_->onPageEntered = [this](PageSwitcher&, int, const QString& name) {
        recorderChannelPageEntered(name);
    };
}

// Channel part pages in order: Start, ChMode, AdrGet, Adr, TvChGet, TvCh, Stop. Entry handlers
// jump or set back targets to skip the reading pages.
QWidget* SetupWizard::buildChannelPart() {
    channelPages_ = new QStackedWidget;
    channelPages_->setObjectName("PageControlTvCh");
    QStackedWidget& p = *channelPages_;
    QWidget* page = addPage(p, "TabSheetStart", "表示する放送局設定を開始します。");
    layoutOf(page).addStretch();

    page = addPage(p, "TabSheetChMode", "受信する放送の種類を選択してください。");
    listKinds_ = new QListWidget(page);
    listKinds_->setObjectName("ListKinds");
    // At most four kinds are listed, and each row index is the useKind index. Toggling a row
    // writes the copy. Next is re-evaluated only while the kind page is shown: it needs at least
    // one kind on.
    for (int i = 0; i < links_.kinds.count() && i < 4; ++i) {
        auto* item = new QListWidgetItem(fromSjis(links_.kinds.item(i).name), listKinds_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(listKinds_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = listKinds_->row(item);
        if (i < 0 || i > 3) return;
        copy_.useKind(i) = item->checkState() == Qt::Checked ? 1 : 0;
        if (channelSwitcher_->name() != "TabSheetChMode") return;
        bool any = false;
        for (int k = 0; k < 4; ++k) any = any || copy_.useKind(k);
        setButtons(any, false);
    });
    layoutOf(page).addWidget(listKinds_);

    page = addPage(p, "TabSheetAdrGet", "地域一覧を取得しています。");
    labelAreaStatus_ = errorLabel("LabelAreaStatus", page);
    btnAreaRetry_ = new QPushButton(qj("再試行"), page);
    btnAreaRetry_->setObjectName("BtnAreaRetry");
    btnAreaSkip_ = new QPushButton(qj("スキップ"), page);
    btnAreaSkip_->setObjectName("BtnAreaSkip");
    for (QPushButton* b : {btnAreaRetry_, btnAreaSkip_}) {
        b->setAutoDefault(false);
        b->hide();
    }
    connect(btnAreaRetry_, &QPushButton::clicked, this, &SetupWizard::startAreaDiscovery);
    // Skipping goes straight to the area page, where a code can be typed by hand.
    connect(btnAreaSkip_, &QPushButton::clicked, this,
            [this] { channelSwitcher_->goTo(QStringLiteral("TabSheetAdr")); });
    layoutOf(page).addWidget(labelAreaStatus_);
    auto* row = new QHBoxLayout;
    row->addWidget(btnAreaRetry_);
    row->addWidget(btnAreaSkip_);
    row->addStretch();
    layoutOf(page).addLayout(row);
    layoutOf(page).addStretch();

    page = addPage(p, "TabSheetAdr", "地域を選択してください。");
    listAreas_ = new QListWidget(page);
    listAreas_->setObjectName("ListAreas");
    // Five columns of area names, filled top to bottom.
    listAreas_->setFlow(QListView::TopToBottom);
    listAreas_->setWrapping(true);
    listAreas_->setResizeMode(QListView::Adjust);
    listAreas_->setGridSize(QSize(108, 22));
    // Picking an area writes its code into the edit, and textChanged then runs areaCodeEdited.
    connect(listAreas_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= static_cast<int>(areas_.size())) return;
        editAreaCode_->setText(fromSjis(areas_[static_cast<size_t>(row)].second));
    });
    layoutOf(page).addWidget(listAreas_, 1);
    row = new QHBoxLayout;
    row->addWidget(new QLabel(qj("地域コード"), page));
    editAreaCode_ = new QLineEdit(page);
    editAreaCode_->setObjectName("EditAreaCode");
    // Four characters, matching areaCodeEdited's rule of exactly four digits.
    editAreaCode_->setMaxLength(4);
    editAreaCode_->setFixedWidth(80);
    connect(editAreaCode_, &QLineEdit::textChanged, this, &SetupWizard::areaCodeEdited);
    row->addWidget(editAreaCode_);
    row->addStretch();
    layoutOf(page).addLayout(row);

    page = addPage(p, "TabSheetTvChGet", "チャンネル情報を取得しています。");
    memoProgress_ = new QPlainTextEdit(page);
    memoProgress_->setObjectName("MemoProgress");
    memoProgress_->setReadOnly(true);
    layoutOf(page).addWidget(memoProgress_, 1);
    labelChannelStatus_ = errorLabel("LabelChannelStatus", page);
    layoutOf(page).addWidget(labelChannelStatus_);
    btnChannelRetry_ = new QPushButton(qj("再試行"), page);
    btnChannelRetry_->setObjectName("BtnChannelRetry");
    btnChannelSkip_ = new QPushButton(qj("スキップ"), page);
    btnChannelSkip_->setObjectName("BtnChannelSkip");
    for (QPushButton* b : {btnChannelRetry_, btnChannelSkip_}) {
        b->setAutoDefault(false);
        b->hide();
    }
    connect(btnChannelRetry_, &QPushButton::clicked, this, &SetupWizard::startChannelDiscovery);
    connect(btnChannelSkip_, &QPushButton::clicked, this, &SetupWizard::skipChannelDiscovery);
    row = new QHBoxLayout;
    row->addWidget(btnChannelRetry_);
    row->addWidget(btnChannelSkip_);
    row->addStretch();
    layoutOf(page).addLayout(row);

    page = addPage(p, "TabSheetTvCh", "視聴する番組を選択してください。");
    row = new QHBoxLayout;
    row->addWidget(new QLabel(qj("番組のジャンル別で絞り込む（ＣＳのみ）"), page));
    comboGenre_ = new QComboBox(page);
    comboGenre_->setObjectName("ComboGenre");
    // Changing the genre filter rebuilds the list; index 0 shows every channel.
    connect(comboGenre_, &QComboBox::currentIndexChanged, this, &SetupWizard::fillChannelList);
    row->addWidget(comboGenre_, 1);
    layoutOf(page).addLayout(row);
    listChannels_ = new QListWidget(page);
    listChannels_->setObjectName("ListChannels");
    // The item's data holds the channel's index in the copy's table, not its row, because the
    // filter leaves some channels out.
    connect(listChannels_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int index = item->data(Qt::UserRole).toInt();
        if (index < 0 || index >= copy_.channels.count()) return;
        copy_.channels.item(index).visible = item->checkState() == Qt::Checked ? 1 : 0;
        updateChannelNext();
    });
    layoutOf(page).addWidget(listChannels_, 1);

    addPage(p, "TabSheetStop", nullptr);
    return channelPages_;
}

QWidget* SetupWizard::buildRecorderPart() {
    recorderPages_ = new QStackedWidget;
    recorderPages_->setObjectName("PageControlRdDef");
    QStackedWidget& p = *recorderPages_;

    QWidget* page = addPage(p, "TabSheetModel", "使用機種を選択してください。");
    listModels_ = new QListWidget(page);
    listModels_->setObjectName("ListModels");
    // Choosing a model, also the one already selected, fills in what that model ships with.
    auto chooseModel = [this](int row) {
        const RecorderModels& models = copy_.models();
        if (!recorder_ || row < 0 || row >= models.count()) return;
        recorder_->modelIndex = row;
        recorder_->name = models.item(row).name;
        recorder_->host = kHttp + models.item(row).name;
        recorder_->user = "TOSHIBA";
    };
    connect(listModels_, &QListWidget::currentRowChanged, this, chooseModel);
    connect(listModels_, &QListWidget::itemClicked, this,
            [this, chooseModel](QListWidgetItem* item) { chooseModel(listModels_->row(item)); });
    layoutOf(page).addWidget(listModels_, 1);

    page = addPage(p, "TabSheetName", "名称を入力してください。");
    editName_ = new QLineEdit(page);
    editName_->setObjectName("EditName");
    // textEdited comes only from typing; entering the page sets the text and the buttons itself.
    connect(editName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (recorderSwitcher_->name() == "TabSheetName")
            setButtons(!text.trimmed().isEmpty(), true);
    });
    layoutOf(page).addWidget(editName_);
    layoutOf(page).addStretch();

    page = addPage(p, "TabSheetUrl", "アクセス名またはＩＰアドレスを入力してください。");
    editHost_ = new QLineEdit(page);
    editHost_->setObjectName("EditHost");
    connect(editHost_, &QLineEdit::textEdited, this, &SetupWizard::updateHost);
    layoutOf(page).addWidget(editHost_);
    labelHostError_ = errorLabel("LabelHostError", page);
    layoutOf(page).addWidget(labelHostError_);
    layoutOf(page).addStretch();

    page = addPage(p, "TabSheetPort", "ＲＤとアクセスするポート番号を入力してください。");
    layoutOf(page).addWidget(new QLabel(qj("よくわからない場合はそのまま進んでください。"), page));
    editPort_ = new QLineEdit(page);
    editPort_->setObjectName("EditPort");
    editPort_->setFixedWidth(100);
    connect(editPort_, &QLineEdit::textEdited, this, &SetupWizard::updatePort);
    layoutOf(page).addWidget(editPort_);
    labelPortError_ = errorLabel("LabelPortError", page);
    layoutOf(page).addWidget(labelPortError_);
    layoutOf(page).addStretch();

    page = addPage(p, "TabSheetIDPassUse", "IDとパスワードを使用していますか？");
    radioIdYes_ = new QRadioButton(qj("はい、本体セキュリティーを使用しています。"), page);
    radioIdYes_->setObjectName("RadioIdYes");
    radioIdNo_ = new QRadioButton(qj("いいえ、本体セキュリティーを使用していません。"), page);
    radioIdNo_->setObjectName("RadioIdNo");
    // Runs for both radios' toggled signals, so twice per change, and reads isChecked, so both
    // calls agree. "Yes" sends Next to the login page; "no" sends it to the part's Stop.
    auto chooseLogin = [this] {
        if (!recorder_ || recorderSwitcher_->name() != "TabSheetIDPassUse") return;
        const bool yes = radioIdYes_->isChecked();
        recorder_->enablePassword = yes ? 1 : 0;
        recorderSwitcher_->setForward(yes ? QStringLiteral("TabSheetIDPass")
                                          : QStringLiteral("TabSheetStop"));
    };
    connect(radioIdYes_, &QRadioButton::toggled, this, chooseLogin);
    connect(radioIdNo_, &QRadioButton::toggled, this, chooseLogin);
    layoutOf(page).addWidget(radioIdYes_);
    layoutOf(page).addWidget(radioIdNo_);
    layoutOf(page).addStretch();

    page = addPage(p, "TabSheetIDPass", nullptr);
    auto* form = new QFormLayout;
    editUser_ = new QLineEdit(page);
    editUser_->setObjectName("EditUser");
    form->addRow(qj("ユーザー"), editUser_);
    editPassword_ = new QLineEdit(page);
    editPassword_->setObjectName("EditPassword");
    editPassword_->setEchoMode(QLineEdit::Password);
    form->addRow(qj("パスワード"), editPassword_);
    layoutOf(page).addLayout(form);
    layoutOf(page).addStretch();
    connect(editUser_, &QLineEdit::textEdited, this, &SetupWizard::updateLogin);
    connect(editPassword_, &QLineEdit::textEdited, this, &SetupWizard::updateLogin);

    addPage(p, "TabSheetStop", nullptr);
    return recorderPages_;
}

QWidget* SetupWizard::buildRecorderChannelPart() {
    recorderChannelPages_ = new QStackedWidget;
    recorderChannelPages_->setObjectName("PageControlRdCh");
    QStackedWidget& p = *recorderChannelPages_;

    QWidget* page = addPage(p, "TabSheetStart", "ＲＤのチャンネルを設定します。");
    labelRdStatus_ = new QLabel(page);
    labelRdStatus_->setObjectName("LabelRdStatus");
    labelRdStatus_->setWordWrap(true);
    layoutOf(page).addWidget(labelRdStatus_);
    btnRdRetry_ = new QPushButton(qj("再試行"), page);
    btnRdRetry_->setObjectName("BtnRdRetry");
    btnRdRetry_->setAutoDefault(false);
    btnRdRetry_->hide();
    connect(btnRdRetry_, &QPushButton::clicked, this, &SetupWizard::startRecorderRead);
    auto* row = new QHBoxLayout;
    row->addWidget(btnRdRetry_);
    row->addStretch();
    layoutOf(page).addLayout(row);
    layoutOf(page).addStretch();

    // Builds a page with its prompt, an optional second heading and an assignment panel, and
    // returns the panel.
    auto addSelection = [&p, this](const char* name, const char* first, const char* second,
                                   const char* panelName) {
        QWidget* sel = addPage(p, name, first);
        if (second) layoutOf(sel).addWidget(heading(second, sel));
        auto* panel = new ChannelAssignmentPanel(sel);
        panel->setObjectName(panelName);
        layoutOf(sel).addWidget(panel, 1);
        return panel;
    };
    // Each check page is empty: entering it jumps to its selection page, or on to the next check
    // page when no channel of that kind is visible.
    addPage(p, "TabSheetTvChk", nullptr);
    panelTv_ =
        addSelection("TabSheetTvSel", "チャンネルに放送局を割り当ててください", nullptr, "PanelTv");
    addPage(p, "TabSheetCsAChk", nullptr);
    panelCsAnalog_ = addSelection("TabSheetCsASel", "ＣＳアナログチューナーを接続している",
                                  "外部入力端子を選択してください。", "PanelCsAnalog");
    addPage(p, "TabSheetCsDChk", nullptr);
    panelCsDigital_ = addSelection("TabSheetCsDSel", "スカパー！110のチューナーを接続している",
                                   "外部入力端子を選択してください。", "PanelCsDigital");
    addPage(p, "TabSheetBsDChk", nullptr);
    panelBsDigital_ = addSelection("TabSheetBsDSel", "ＢＳデジタルのチューナーを接続している",
                                   "外部入力端子を選択してください。", "PanelBsDigital");
    // Only the three tuner kinds store a chosen external input on the recorder; a terrestrial
    // choice changes nothing here.
    for (ChannelAssignmentPanel* panel :
         {panelTv_, panelCsAnalog_, panelCsDigital_, panelBsDigital_})
        connect(panel, &ChannelAssignmentPanel::kindInputChosen, this, [this](int kind, int value) {
            if (!recorder_) return;
            if (kind == kKindCsAnalog) recorder_->lineCsAnalog = value;
            if (kind == kKindCsDigital) recorder_->lineCsDigital = value;
            if (kind == kKindBsDigital) recorder_->lineBsDigital = value;
        });
    page = addPage(p, "TabSheetStop", "ＲＤのチャンネル設定は完了しました。");
    layoutOf(page).addStretch();
    return recorderChannelPages_;
}

// Every page-entry handler starts by disabling both buttons, then enables what its page allows.
void SetupWizard::setButtons(bool next, bool back) {
    btnNext_->setEnabled(next);
    btnBack_->setEnabled(back);
}

QString SetupWizard::pageName() const { return switcher_->name(); }

// The page name inside the active nested stack, or empty on the other outer pages.
QString SetupWizard::partPageName() const {
    switch (switcher_->index()) {
        case TvCh:
            return channelSwitcher_->name();
        case RdDef:
            return recorderSwitcher_->name();
        case RdCh:
            return recorderChannelSwitcher_->name();
        default:
            return {};
    }
}

// A disabled Next does nothing, even when called directly. On the recorder pages,
// storeRecorderPage runs before leaving, so the page's checked value reaches the recorder.
void SetupWizard::next() {
    if (!btnNext_->isEnabled()) return;
    switch (switcher_->index()) {
        case TvCh:
            channelSwitcher_->next();
            break;
        case RdDef:
            storeRecorderPage();
            recorderSwitcher_->next();
            break;
        case RdCh:
            recorderChannelSwitcher_->next();
            break;
        default:
            switcher_->next();
    }
}

// Example: on the model page, the recorder part is at index 0 with no back target, so the outer
// switcher steps back. The back target that RdDef sets takes it to RdUsed, not to the pass-through
// page.
void SetupWizard::back() {
    if (!btnBack_->isEnabled()) return;
    PageSwitcher* part = switcher_->index() == TvCh    ? channelSwitcher_
                         : switcher_->index() == RdDef ? recorderSwitcher_
                         : switcher_->index() == RdCh  ? recorderChannelSwitcher_
                                                       : nullptr;
    // From the first page of a part the wizard itself steps back.
    if (part && (part->index() > 0 || !part->backward().isEmpty()))
        part->back();
    else
        switcher_->back();
}

// Finish stays off except on Stop. Each nested stack restarts at its first page whenever its outer
// page is entered, from either direction.
void SetupWizard::wizardPageEntered(int index) {
    setButtons(false, false);
    btnFinish_->setEnabled(false);
    switch (index) {
        case Start:
            setButtons(true, false);
            break;
        case TvCh:
            channelSwitcher_->goTo(0);
            break;
        case RdUsed:
            setButtons(true, false);
            break;
        case RdUseGet:
            // "No" removes the recorder this wizard added earlier, found by address, and jumps to
            // Stop. "Yes" adds a recorder only when none is held, so going back and forth keeps
            // the same one.
            if (!radioRdYes_->isChecked()) {
                // "No" after "yes" takes the recorder out again.
                for (int i = 0; recorder_ && i < copy_.recorders.count(); ++i)
                    if (&copy_.recorders.item(i) == recorder_) copy_.recorders.remove(i);
                recorder_ = nullptr;
                switcher_->goTo(QStringLiteral("TabSheetStop"));
                return;
            }
            if (!recorder_) recorder_ = &copy_.recorders.add();
            switcher_->goTo(QStringLiteral("TabSheetRdDef"));
            return;
        case RdDef:
            // Back from the recorder part returns to the yes/no page; returning to the
            // pass-through page would jump forward again.
            switcher_->setBackward(QStringLiteral("TabSheetRdUsed"));
            recorderSwitcher_->goTo(0);
            break;
        case RdCh:
            recorderChannelSwitcher_->goTo(0);
            break;
        case Stop:
            btnFinish_->setEnabled(true);
            btnFinish_->setDefault(true);
            break;
        default:
            break;
    }
}

// Leaving a reading page bumps serial_ so that a queued result is ignored. Leaving the channel
// reading page also restores the table kept aside.
void SetupWizard::channelPageEntered(const QString& name) {
    setButtons(false, false);
    // Leaving a page that reads drops its reading, and any result still on its way.
    if (name != "TabSheetAdrGet" && areaDiscovery_) {
        ++serial_;
        areaDiscovery_.reset();
    }
    if (name != "TabSheetTvChGet" && !discoveries_.empty()) {
        ++serial_;
        discoveries_.clear();
        discoveriesPending_ = 0;
        if (asideChannels_) copy_.channels.assignFrom(*asideChannels_);
        asideChannels_.reset();
    }
    if (name == "TabSheetStart") {
        setButtons(true, false);
    } else if (name == "TabSheetChMode") {
        // Signals are blocked so ticking from the copy does not run the write-back handler.
        const QSignalBlocker block(listKinds_);
        bool any = false;
        for (int i = 0; i < listKinds_->count(); ++i) {
            listKinds_->item(i)->setCheckState(copy_.useKind(i) ? Qt::Checked : Qt::Unchecked);
            any = any || copy_.useKind(i);
        }
        setButtons(any, false);
    } else if (name == "TabSheetAdrGet") {
        startAreaDiscovery();
    } else if (name == "TabSheetAdr") {
        // Back from the area list skips the download page and returns to the kind choice.
        channelSwitcher_->setBackward(QStringLiteral("TabSheetChMode"));
        // Evaluates the code already shown, so Next is enabled at once for a valid code.
        areaCodeEdited();
    } else if (name == "TabSheetTvChGet") {
        startChannelDiscovery();
    } else if (name == "TabSheetTvCh") {
        // Back from the channel list skips the download and returns to the area list.
        channelSwitcher_->setBackward(QStringLiteral("TabSheetAdr"));
        // The genre combo is rebuilt as "すべて表示" followed by each distinct genre in first-seen
        // order, with signals blocked so the list is filled exactly once, by the explicit call
        // below.
        copy_.channels.numberAndSort();
        const QSignalBlocker block(comboGenre_);
        comboGenre_->clear();
        comboGenre_->addItem(qj("すべて表示"));
        QStringList genres;
        for (int i = 0; i < copy_.channels.count(); ++i) {
            const QString genre = fromSjis(copy_.channels.item(i).genreName);
            if (!genres.contains(genre)) genres << genre;
        }
        comboGenre_->addItems(genres);
        comboGenre_->setCurrentIndex(0);
        fillChannelList();
    } else if (name == "TabSheetStop") {
        // The part's Stop page advances the outer wizard at once.
        switcher_->next();
    }
}

// Each attempt takes a new serial. onDone copies the areas while the sender still exists, then
// defers areasRead to a zero-delay timer, because areasRead resets the discoverer. A retry,
// leaving the page, or destroying the wizard changes serial_ and makes the deferred call do
// nothing.
void SetupWizard::startAreaDiscovery() {
    const unsigned run = ++serial_;
    labelAreaStatus_->hide();
    btnAreaRetry_->hide();
    btnAreaSkip_->hide();
    setButtons(false, false);
    areaDiscovery_ = std::make_unique<AreaDiscovery>(
        ChannelDiscoveryLinks{links_.dispatcher, links_.now, links_.sites});
    // The discoverer must not go while it reports: what follows runs afterwards.
    areaDiscovery_->onDone = [this, run](AreaDiscovery& sender) {
        areas_.clear();
        for (int i = 0; i < sender.areas.count(); ++i)
            areas_.emplace_back(sender.areas.item(i).name, sender.areas.item(i).addressNumber);
        QTimer::singleShot(0, this, [this, run] {
            if (run == serial_) areasRead();
        });
    };
    areaDiscovery_->onError = [this, run](AreaDiscovery&) {
        QTimer::singleShot(0, this, [this, run] {
            if (run == serial_) areaFailed();
        });
    };
    areaDiscovery_->start();
}

// Lists the areas and selects the row whose code equals the copy's code (the last one when several
// match). The edit is set only on a match, because the blocked list does not run its handler;
// without a match the typed text stays.
void SetupWizard::areasRead() {
    areaDiscovery_.reset();
    const QSignalBlocker block(listAreas_);
    listAreas_->clear();
    int selected = -1;
    for (size_t i = 0; i < areas_.size(); ++i) {
        listAreas_->addItem(fromSjis(areas_[i].first));
        if (areas_[i].second == copy_.addressCode) selected = static_cast<int>(i);
    }
    listAreas_->setCurrentRow(selected);
    if (selected >= 0) editAreaCode_->setText(fromSjis(copy_.addressCode));
    channelSwitcher_->goTo(QStringLiteral("TabSheetAdr"));
}

// Shows the error with retry and skip, enables only back, and makes back return to the kind
// choice.
void SetupWizard::areaFailed() {
    areaDiscovery_.reset();
    showError(*labelAreaStatus_,
              J("「ON TV JAPAN」から地域一覧を取得できませんでした。インターネットへの接続を確認"
                "して「再試行」を押してください。「スキップ」を押すと、地域コードを直接入力"
                "できます。"));
    btnAreaRetry_->show();
    btnAreaSkip_->show();
    setButtons(false, true);
    channelSwitcher_->setBackward(QStringLiteral("TabSheetChMode"));
}

// Accepts exactly four digits after trimming: "0123" passes, "123" and "12a4" do not. A valid code
// is written to the copy at once and its area row is selected, or none; invalid text leaves the
// copy's code unchanged. Next is updated only on the area page.
void SetupWizard::areaCodeEdited() {
    const SjisString code = toSjis(editAreaCode_->text().trimmed());
    const bool ok = code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                    });
    if (ok) {
        copy_.addressCode = code;
        const QSignalBlocker block(listAreas_);
        int row = -1;
        for (size_t i = 0; i < areas_.size(); ++i)
            if (areas_[i].second == code) row = static_cast<int>(i);
        listAreas_->setCurrentRow(row);
    }
    if (channelSwitcher_->name() == "TabSheetAdr") setButtons(ok, true);
}

// Every attempt takes a new serial. The table is put aside only when nothing is aside yet: after a
// failure it is kept, so a retry merges against the user's original choices.
void SetupWizard::startChannelDiscovery() {
    const unsigned run = ++serial_;
    discoveries_.clear();
    memoProgress_->clear();
    listChannels_->clear();
    labelChannelStatus_->hide();
    btnChannelRetry_->hide();
    btnChannelSkip_->hide();
    setButtons(false, false);
    // The table is read afresh; what the user chose before is kept aside for the
    // channels found again, and comes back whole when the reading fails.
    if (!asideChannels_) {
        asideChannels_ = std::make_unique<ChannelTable>();
        asideChannels_->assignFrom(copy_.channels);
    }
    copy_.channels.clear();

    const ChannelDiscoveryLinks links{links_.dispatcher, links_.now, links_.sites};
    auto tvGuide = std::make_unique<TerrestrialChannelDiscovery>(links);
    if (copy_.useTvAnalog) tvGuide->readItems.add(copy_.addressCode, kKindTerrestrial);
    if (copy_.useBsDigital) tvGuide->readItems.add("3001", kKindBsDigital);
    if (copy_.useCsAnalog) tvGuide->readItems.add("1000", kKindCsAnalog);
    if (copy_.useCsDigital) tvGuide->readItems.add("3003", kKindCsDigital);
    // One extra discovery for each chosen satellite kind, plus the guide discovery, which always
    // runs and is placed last. For example, both satellite kinds chosen give three pending
    // discoveries.
    std::vector<std::pair<std::unique_ptr<ChannelDiscovery>, const char*>> started;
    if (copy_.useCsAnalog)
        started.emplace_back(std::make_unique<CsAnalogChannelDiscovery>(links),
                             "SKY PerfecTV！を呼び出しています。");
    if (copy_.useCsDigital)
        started.emplace_back(std::make_unique<CsDigitalChannelDiscovery>(links),
                             "SKY PerfecTV！110を呼び出しています。");
    started.emplace_back(std::move(tvGuide), "ON TV JAPANを呼び出しています。");
    discoveriesPending_ = static_cast<int>(started.size());
    // All are stored before any starts, so the pending count is complete before the first callback
    // can arrive.
    for (auto& [discovery, line] : started) {
        discovery->onDone = [this, run](ChannelDiscovery& sender) {
            // sender is a reference, used only after the serial check. Every path that clears
            // discoveries_ bumps serial_ first, so a stale call never touches it.
            QTimer::singleShot(0, this, [this, run, &sender] {
                if (run == serial_) channelDiscoveryEnded(sender, true);
            });
        };
        discovery->onError = [this, run](ChannelDiscovery& sender) {
            QTimer::singleShot(0, this, [this, run, &sender] {
                if (run == serial_) channelDiscoveryEnded(sender, false);
            });
        };
        memoProgress_->appendPlainText(qj(line));
        discoveries_.push_back(std::move(discovery));
    }
    for (auto& discovery : discoveries_) discovery->start();
}

// The first failure ends the whole attempt. The serial bump drops the others' results, and the
// table goes back to the aside copy, which is kept for a retry. Back returns to the area list.
void SetupWizard::channelDiscoveryEnded(ChannelDiscovery& sender, bool ok) {
    if (!ok) {
        ++serial_;  // the others' results are of no use now
        const SjisString site = sender.siteName();
        memoProgress_->appendPlainText(fromSjis(site) +
                                       qj("のチャンネルデータを取得できませんでした。"));
        discoveries_.clear();
        discoveriesPending_ = 0;
        copy_.channels.assignFrom(*asideChannels_);
        showError(*labelChannelStatus_,
                  J("「") + site +
                      J("」からチャンネル情報を取得できませんでした。インターネットへの接続を"
                        "確認して「再試行」を押してください。「スキップ」を押すと、チャンネル"
                        "は後で「設定」から取得できます。"));
        btnChannelRetry_->show();
        btnChannelSkip_->show();
        setButtons(false, true);
        channelSwitcher_->setBackward(QStringLiteral("TabSheetAdr"));
        return;
    }
    memoProgress_->appendPlainText(fromSjis(sender.siteName()) +
                                   qj("のチャンネルデータを正常に取得しました。"));
    // Waits for every discovery; with three started, the third success merges.
    if (--discoveriesPending_ > 0) return;
    // In the order they were started, whichever answered first.
    for (auto& discovery : discoveries_)
        copy_.channels.mergeDiscovered(discovery->channels, discovery->mode());
    // A channel found again takes its visibility and extension minutes from the aside copy,
    // matched first by number and then by name and kind; new channels keep what the merge gave
    // them.
    for (int i = 0; i < copy_.channels.count(); ++i) {
        Channel& c = copy_.channels.item(i);
        const Channel* old = asideChannels_->findByNumber(c);
        if (!old) old = asideChannels_->findByNameAndKind(c);
        if (!old) continue;
        c.visible = old->visible;
        c.extensionMinutes = old->extensionMinutes;
    }
    asideChannels_.reset();
    discoveries_.clear();
    channelSwitcher_->goTo(QStringLiteral("TabSheetTvCh"));
}

// Drops the readings and restores the aside table, then goes to the part's Stop, which advances
// the outer wizard.
void SetupWizard::skipChannelDiscovery() {
    ++serial_;
    discoveries_.clear();
    if (asideChannels_) copy_.channels.assignFrom(*asideChannels_);
    asideChannels_.reset();
    channelSwitcher_->goTo(QStringLiteral("TabSheetStop"));
}

// Rebuilt with signals blocked. A filter other than 0 keeps channels whose genre text equals the
// chosen one. Satellite channels get their number, right-aligned to width 3, in front: number 5
// shows as "ch.  5 " followed by the name.
void SetupWizard::fillChannelList() {
    const QSignalBlocker block(listChannels_);
    listChannels_->clear();
    const int filter = comboGenre_->currentIndex();
    const QString genre = comboGenre_->currentText();
    for (int i = 0; i < copy_.channels.count(); ++i) {
        const Channel& c = copy_.channels.item(i);
        if (filter > 0 && fromSjis(c.genreName) != genre) continue;
        QString text = fromSjis(c.name);
        if (c.mode == kKindCsAnalog || c.mode == kKindCsDigital)
            text = QStringLiteral("ch.%1 ").arg(c.sourceNumber, 3) + text;
        auto* item = new QListWidgetItem(text, listChannels_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, i);
    }
    updateChannelNext();
}

// Next needs at least one row under the current filter and at least one visible channel in the
// whole table.
void SetupWizard::updateChannelNext() {
    if (channelSwitcher_->name() != "TabSheetTvCh") return;
    SjisString unused;
    setButtons(listChannels_->count() > 0 && copy_.channels.hasVisible(unused), true);
}

// Every recorder page starts with back on and Next off; with no recorder held, nothing is loaded.
void SetupWizard::recorderPageEntered(const QString& name) {
    setButtons(false, true);
    if (!recorder_) return;
    if (name == "TabSheetModel") {
        // The list is rebuilt with signals blocked so that showing the saved model does not
        // reapply its defaults. Next is always on here.
        const QSignalBlocker block(listModels_);
        listModels_->clear();
        const RecorderModels& models = copy_.models();
        for (int i = 0; i < models.count(); ++i)
            listModels_->addItem(fromSjis(models.item(i).name));
        listModels_->setCurrentRow(recorder_->modelIndex);
        setButtons(true, true);
    } else if (name == "TabSheetName") {
        editName_->setText(fromSjis(recorder_->name));
        setButtons(!recorder_->name.empty(), true);
    } else if (name == "TabSheetUrl") {
        editHost_->setText(fromSjis(recorder_->host));
        updateHost();
    } else if (name == "TabSheetPort") {
        editPort_->setText(QString::number(recorder_->port));
        updatePort();
    } else if (name == "TabSheetIDPassUse") {
        // The radio is set with signals blocked, and the forward target is set directly from the
        // saved flag.
        const QSignalBlocker yes(radioIdYes_), no(radioIdNo_);
        (recorder_->enablePassword ? radioIdYes_ : radioIdNo_)->setChecked(true);
        recorderSwitcher_->setForward(recorder_->enablePassword ? QStringLiteral("TabSheetIDPass")
                                                                : QStringLiteral("TabSheetStop"));
        setButtons(true, true);
    } else if (name == "TabSheetIDPass") {
        // Back from the login page returns to the login choice.
        recorderSwitcher_->setBackward(QStringLiteral("TabSheetIDPassUse"));
        editUser_->setText(fromSjis(recorder_->user));
        editPassword_->setText(fromSjis(recorder_->password));
        updateLogin();
    } else if (name == "TabSheetStop") {
        switcher_->next();
    }
}

// Typing only checks; "次へ >>" stores what the page holds (storeRecorderPage), so a
// refused or half-typed value never reaches the recorder.
void SetupWizard::updateHost() {
    // Only validates and shows the error; the recorder is written in storeRecorderPage.
    const RecorderAddress address = parseRecorderAddress(toSjis(editHost_->text()));
    showError(*labelHostError_, address.ok ? SjisString() : address.error);
    if (recorderSwitcher_->name() == "TabSheetUrl") setButtons(address.ok, true);
}

void SetupWizard::updatePort() {
    const RecorderPort port = parseRecorderPort(toSjis(editPort_->text()));
    showError(*labelPortError_, port.ok ? SjisString() : port.error);
    if (recorderSwitcher_->name() == "TabSheetPort") setButtons(port.ok, true);
}

void SetupWizard::updateLogin() {
    if (recorderSwitcher_->name() == "TabSheetIDPass")
        setButtons(!editUser_->text().isEmpty() && !editPassword_->text().isEmpty(), true);
}

void SetupWizard::storeRecorderPage() {
    if (!recorder_ || !btnNext_->isEnabled()) return;
    const QString page = recorderSwitcher_->name();
    if (page == "TabSheetName") {
        recorder_->name = toSjis(editName_->text().trimmed());
    } else if (page == "TabSheetUrl") {
        const RecorderAddress address = parseRecorderAddress(toSjis(editHost_->text()));
        if (!address.ok) return;
        recorder_->host = address.host;
        if (address.port) recorder_->port = address.port;
    } else if (page == "TabSheetPort") {
        const RecorderPort port = parseRecorderPort(toSjis(editPort_->text()));
        if (port.ok) recorder_->port = port.port;
    } else if (page == "TabSheetIDPass") {
        recorder_->user = toSjis(editUser_->text());
        recorder_->password = toSjis(editPassword_->text());
    }
}

// True when any visible channel has this kind. withoutBsAnalog leaves out channels flagged
// bsAnalog, so the terrestrial page is skipped when those are the only ones.
bool SetupWizard::hasVisible(int kind, bool withoutBsAnalog) const {
    for (int i = 0; i < copy_.channels.count(); ++i) {
        const Channel& c = copy_.channels.item(i);
        if (c.visible && c.mode == kind && !(withoutBsAnalog && c.bsAnalog)) return true;
    }
    return false;
}

void SetupWizard::bindPanel(ChannelAssignmentPanel& panel, int kind) {
    // Passes the list read from the recorder, or null when no read has succeeded yet.
    panel.bind(copy_, *recorder_, kind, recorderList_.get());
}

void SetupWizard::recorderChannelPageEntered(const QString& name) {
    setButtons(false, false);
    if (!recorder_) return;
    PageSwitcher& s = *recorderChannelSwitcher_;
    // The start page aligns the recorder's channel lines with the table, then reads the recorder.
    // Each selection page sets back to this start page, so going back reads the recorder again.
    if (name == "TabSheetStart") {
        syncWithChannels(copy_.channels, recorder_->channels);
        startRecorderRead();
    } else if (name == "TabSheetTvChk") {
        s.goTo(hasVisible(kKindTerrestrial, true) ? QStringLiteral("TabSheetTvSel")
                                                  : QStringLiteral("TabSheetCsAChk"));
    } else if (name == "TabSheetCsAChk") {
        s.goTo(hasVisible(kKindCsAnalog) ? QStringLiteral("TabSheetCsASel")
                                         : QStringLiteral("TabSheetCsDChk"));
    } else if (name == "TabSheetCsDChk") {
        s.goTo(hasVisible(kKindCsDigital) ? QStringLiteral("TabSheetCsDSel")
                                          : QStringLiteral("TabSheetBsDChk"));
    } else if (name == "TabSheetBsDChk") {
        s.goTo(hasVisible(kKindBsDigital) ? QStringLiteral("TabSheetBsDSel")
                                          : QStringLiteral("TabSheetStop"));
    } else if (name == "TabSheetTvSel") {
        bindPanel(*panelTv_, kKindTerrestrial);
        s.setBackward(QStringLiteral("TabSheetStart"));
        setButtons(true, true);
    } else if (name == "TabSheetCsASel") {
        bindPanel(*panelCsAnalog_, kKindCsAnalog);
        s.setBackward(QStringLiteral("TabSheetStart"));
        setButtons(true, true);
    } else if (name == "TabSheetCsDSel") {
        bindPanel(*panelCsDigital_, kKindCsDigital);
        s.setBackward(QStringLiteral("TabSheetStart"));
        setButtons(true, true);
    } else if (name == "TabSheetBsDSel") {
        bindPanel(*panelBsDigital_, kKindBsDigital);
        s.setBackward(QStringLiteral("TabSheetStart"));
        setButtons(true, true);
    } else if (name == "TabSheetStop") {
        switcher_->next();
    }
}

// Each attempt takes a new serial and builds a new client. The model is assigned only when the
// recorder's index is in range. Results are deferred through a zero-delay timer, so the client is
// not reset inside its own callback.
void SetupWizard::startRecorderRead() {
    const unsigned run = ++serial_;
    recorderRead_ = false;
    btnRdRetry_->hide();
    labelRdStatus_->setStyleSheet(QString());
    labelRdStatus_->setText(qj("ＲＤ本体からチャンネル情報を読み込んでいます…"));
    setButtons(false, false);
    recorderClient_ = std::make_unique<RecorderClient>(links_.dispatcher, links_.messages);
    recorderClient_->recorder = recorder_;
    const RecorderModels& models = copy_.models();
    if (recorder_->modelIndex >= 0 && recorder_->modelIndex < models.count())
        recorderClient_->model.assign(models.item(recorder_->modelIndex));
    recorderClient_->onFinished = [this, run](RecorderClient&) {
        QTimer::singleShot(0, this, [this, run] {
            if (run == serial_) recorderReadEnded(true);
        });
    };
    recorderClient_->onError = [this, run](RecorderClient&) {
        QTimer::singleShot(0, this, [this, run] {
            if (run == serial_) recorderReadEnded(false);
        });
    };
    recorderClient_->readList();
}

void SetupWizard::recorderReadEnded(bool ok) {
    if (ok) {
        recorderList_ = std::make_unique<ReservationList>();
        recorderList_->assignFrom(recorderClient_->items);
    }
    recorderClient_.reset();
    recorderRead_ = ok;
    if (!ok) {
        SjisString where = recorder_->host;
        if (recorder_->port != 80) where += ":" + std::to_string(recorder_->port);
        labelRdStatus_->setStyleSheet(QStringLiteral("color: #C00000;"));
        labelRdStatus_->setText(
            fromSjis(J("ＲＤ本体（") + where +
                     J("）から応答がありませんでした。ＲＤ本体の電源とネットワークを確認して"
                       "「再試行」を押してください。アドレス・ポート番号・ＩＤとパスワードを"
                       "直すには「<< 戻る」を押してください。")));
        btnRdRetry_->show();
        setButtons(false, true);
        return;
    }
    labelRdStatus_->setText(qj("ＲＤ本体からチャンネル情報を読み込みました。"));
    setButtons(true, true);
}

// Gathers the dispatcher and message box from the platform, and the clock, guide sites and
// broadcast kinds from the shared objects.
SetupWizardLinks sharedWizardLinks(const Platform& platform) {
    SharedObjects& s = shared();
    return {.dispatcher = platform.dispatcher,
            .messages = platform.messages,
            .now = *s.clock,
            .sites = s.readingDriver->sites(),
            .kinds = *s.broadcastKinds};
}

bool runSetupWizard(Configuration& copy, const Platform& platform, QWidget* parent) {
    SetupWizard wizard(copy, sharedWizardLinks(platform), parent);
    // True only when the wizard ended through "設定終了", which is enabled on the Stop page.
    return wizard.exec() == QDialog::Accepted;
}
