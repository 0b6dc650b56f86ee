// The two browse commands of the main dialog (1002 and 1003), and a book that arrives some other
// way: as the program's first argument or dropped onto the window.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "app/FileSelection.h"
#include "app/PlainleafDlg.h"
#include "app/Resource.h"

namespace {

// The first local file among the dropped items; empty when there is none.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
    return {};
}

}  // namespace

void CPlainleafDlg::OnBrowseEpub() {
    const std::optional<QString> chosen = RunFileDialog(EpubFileDialogSetup(m_language));
    if (!chosen) return;
    TakeBook(*chosen);
}

void CPlainleafDlg::TakeBook(const QString& path) {
    // The browse dialog gives full paths; a book named otherwise is made one the same way.
    m_strEpubPath = QFileInfo(path).isAbsolute() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const ChosenBook chosen = ChooseBook(m_strEpubPath.toStdU16String());
    // A book that cannot be opened keeps the current choice; it may still be converted later.
    if (chosen.modeButton) CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, *chosen.modeButton);
    m_strTxtPath = QString::fromStdU16String(chosen.txtPath);
    UpdateData(false);
}

void CPlainleafDlg::OnBrowseTxt() {
    const std::optional<QString> chosen = RunFileDialog(TxtFileDialogSetup(m_language));
    if (!chosen) return;
    m_strTxtPath = *chosen;
    UpdateData(false);
}

void CPlainleafDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CPlainleafDlg::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    TakeBook(file);
}
