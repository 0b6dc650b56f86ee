// The two browse commands of the main dialog (1002 and 1003).

#include <QFile>

#include "app/FileSelection.h"
#include "app/PlainleafDlg.h"
#include "app/Resource.h"

void CPlainleafDlg::OnBrowseEpub() {
    const std::optional<QString> chosen = RunFileDialog(EpubFileDialogSetup());
    if (!chosen) return;
    m_strEpubPath = *chosen;
    // A book that cannot be opened keeps the current choice; it may still be converted later.
    QFile book(m_strEpubPath);
    if (book.open(QIODevice::ReadOnly)) {
        CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, ModeButtonForSize(book.size()));
        book.close();
    }
    m_strTxtPath = DeriveTargetPath(m_strEpubPath);
    UpdateData(false);
}

void CPlainleafDlg::OnBrowseTxt() {
    const std::optional<QString> chosen = RunFileDialog(TxtFileDialogSetup());
    if (!chosen) return;
    m_strTxtPath = *chosen;
    UpdateData(false);
}
