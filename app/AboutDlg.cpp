#include "app/AboutDlg.h"

#include <QAbstractButton>

#include "app/Resource.h"

CAboutDlg::CAboutDlg(UiLanguage language, QWidget* parent) : QDialog(parent) {
    setWindowIcon(LoadProgramIcon());
    m_controls = CreateDialogControls(*this, LoadDialogTemplate(IDD_ABOUTBOX, language));
    // The box exchanges no data; "确定", Esc and the close box all just end it.
    for (QWidget* control : m_controls)
        if (ControlId(control) == IDOK)
            connect(qobject_cast<QAbstractButton*>(control), &QAbstractButton::clicked, this, &QDialog::accept);
}
