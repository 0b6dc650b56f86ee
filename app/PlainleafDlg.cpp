#include "app/PlainleafDlg.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include "app/AboutDlg.h"
#include "app/MessageBox.h"
#include "app/Resource.h"
#include "platform/NativePath.h"

CPlainleafDlg::CPlainleafDlg(UiLanguage language, QWidget* parent)
    : QDialog(parent), m_hIcon(LoadProgramIcon()), m_language(language) {
    m_controls = CreateDialogControls(*this, LoadDialogTemplate(IDD_PLAINLEAF_DIALOG, m_language));
    ConnectCommands();
    // The controls exist from construction on, so the dialog is initialised right away.
    OnInitDialog();
}

void CPlainleafDlg::ConnectCommands() {
    auto onClick = [this](int id, void (CPlainleafDlg::*handler)()) {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(IDOK, &CPlainleafDlg::OnConvert);
    onClick(IDC_BROWSE_EPUB, &CPlainleafDlg::OnBrowseEpub);
    onClick(IDC_BROWSE_TXT, &CPlainleafDlg::OnBrowseTxt);
    // IDCANCEL is left to the dialog's default: it ends the dialog.
    onClick(IDCANCEL, &QDialog::reject);
}

QWidget* CPlainleafDlg::GetDlgItem(int id) const {
    for (QWidget* control : m_controls)
        if (ControlId(control) == id) return control;
    return nullptr;
}

void CPlainleafDlg::DoDataExchange(bool saveAndValidate) {
    auto* epub = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EPUB_PATH));
    auto* txt = qobject_cast<QLineEdit*>(GetDlgItem(IDC_TXT_PATH));
    if (saveAndValidate) {
        m_strEpubPath = epub->text();
        m_strTxtPath = txt->text();
    } else {
        epub->setText(m_strEpubPath);
        txt->setText(m_strTxtPath);
    }
}

bool CPlainleafDlg::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return true;
}

void CPlainleafDlg::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) CheckDlgButton(id, id == checkId);
}

int CPlainleafDlg::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id)) return id;
    return 0;
}

void CPlainleafDlg::CheckDlgButton(int id, bool check) {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (!button) return;
    // An exclusive radio button refuses to be unchecked directly; its partner takes over anyway.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(check);
    button->setAutoExclusive(exclusive);
}

bool CPlainleafDlg::IsDlgButtonChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button && button->isChecked();
}

bool CPlainleafDlg::OnInitDialog() {
    UpdateData(false);
    AppendAboutItem();
    setWindowIcon(m_hIcon);  // serves as the big and the small icon alike
    // A book dropped anywhere on the window is taken as if browsed for, the edit boxes included.
    setAcceptDrops(true);
    for (int id : {IDC_EPUB_PATH, IDC_TXT_PATH}) GetDlgItem(id)->setAcceptDrops(false);
    CheckDlgButton(IDC_BOOK_INFO, true);
    CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, IDC_SPEED_FIRST);
    // The first control with a tab stop, "转换", starts with the focus.
    GetDlgItem(IDOK)->setFocus();
    return true;
}

void CPlainleafDlg::AppendAboutItem() {
    m_pSysMenu = new QMenu(this);
    const QString aboutText = LoadResourceString(IDS_ABOUTBOX, m_language);
    if (aboutText.isEmpty()) return;
    m_pSysMenu->addSeparator();
    QAction* about = m_pSysMenu->addAction(aboutText);
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
}

void CPlainleafDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (m_pSysMenu && !m_pSysMenu->isEmpty()) m_pSysMenu->exec(event->globalPos());
}

void CPlainleafDlg::OnSysCommand(unsigned id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout(m_language, this);
        dlgAbout.exec();
    } else if ((id & 0xFFF0) == SC_CLOSE) {
        close();
    }
    // The other commands: README, "Linux differences".
}

int CPlainleafDlg::MessageBox(const QString& text, const QString& caption, unsigned style) {
    return RunMessageBox(this, text, caption, style, m_language);
}

std::optional<QString> CPlainleafDlg::RunFileDialog(const FileDialogSetup& setup) {
    return ::RunFileDialog(this, setup, m_language);
}

void CPlainleafDlg::OpenWithAssociatedProgram(const QString& path) {
    // The path is one of the core's, where '\\' separates folders too; the user named it exactly.
    const std::string native = ToNativePath(path.toStdU16String());
    const QString absolute = QFileInfo(QString::fromStdString(native)).absoluteFilePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));  // its outcome is not looked at
}
