#pragma once
// The main dialog (template 102): the two paths, the export options, the mode choice, and the
// commands behind its buttons: browse for the book (1002), browse for the target (1003) and
// convert (IDOK, also the Enter key). Esc, "退出" and the close box end it.

#include <QDialog>
#include <QIcon>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "app/FileDialogSetup.h"

class QMenu;

class CPlainleafDlg : public QDialog {
    Q_OBJECT

public:
    // The dialog speaking the language: its template, texts and every box it shows.
    explicit CPlainleafDlg(UiLanguage language, QWidget* parent = nullptr);
    UiLanguage Language() const { return m_language; }

    // The control with this id; nullptr when there is none.
    QWidget* GetDlgItem(int id) const;
    // Every control, in template order.
    const std::vector<QWidget*>& Controls() const { return m_controls; }
    // The window menu, opened from the dialog's context menu (window managers keep their own).
    QMenu* GetSystemMenu() const { return m_pSysMenu; }

    // TRUE: edit boxes into the path strings; FALSE: path strings into the edit boxes.
    bool UpdateData(bool saveAndValidate = true);
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;  // 0 when none is checked
    void CheckDlgButton(int id, bool check);
    bool IsDlgButtonChecked(int id) const;

    void OnSysCommand(unsigned id);
    void OnBrowseEpub();
    void OnBrowseTxt();
    void OnConvert();
    // A book chosen other than through the browse dialog (the first argument of the program, a
    // file dropped onto the window): taken exactly as if it had been chosen there.
    void TakeBook(const QString& path);

    // Everything the commands show or start outside the dialog goes through these three, so
    // that a test can look at it and answer it.
    virtual int MessageBox(const QString& text, const QString& caption, unsigned style);
    virtual std::optional<QString> RunFileDialog(const FileDialogSetup& setup);
    virtual void OpenWithAssociatedProgram(const QString& path);

    QString m_strEpubPath;
    QString m_strTxtPath;

protected:
    virtual void DoDataExchange(bool saveAndValidate);
    virtual bool OnInitDialog();
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QIcon m_hIcon;

private:
    void ConnectCommands();
    void AppendAboutItem();

    UiLanguage m_language;
    std::vector<QWidget*> m_controls;
    QMenu* m_pSysMenu = nullptr;
};
