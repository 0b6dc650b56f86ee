/*
 * Translates a file dialog's setup into QFileDialog settings and runs the dialog. RunFileDialog
 * builds a dialog for one use, lets ConfigureFileDialog fill it in, and reduces the outcome to one
 * path or nothing.
 */
#include "app/FileDialogSetup.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// The letter after & is the one pressed with Alt; only the accept button's text depends on the
// direction.
void SetChineseLabels(QFileDialog& dialog, bool isSave) {
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围(&I):"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名(&N):"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型(&T):"));
    dialog.setLabelText(QFileDialog::Accept, isSave ? QStringLiteral("保存(&S)") : QStringLiteral("打开(&O)"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
}

QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// Qt wants the bare suffix where Windows takes the pattern "*.txt".
QString BareSuffix(std::u16string_view extension) {
    // "*.txt" becomes "txt"; an extension without the leading "*." passes unchanged.
    if (extension.starts_with(u"*.")) extension.remove_prefix(2);
    return Q(extension);
}

}  // namespace

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSetup& setup) {
    dialog.setWindowTitle(Q(setup.title));
    dialog.setAcceptMode(setup.isSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(Q(setup.filterLabel));
    dialog.setDefaultSuffix(BareSuffix(setup.defaultExtension));
    // Qt's option switches the question off, hence the negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
    SetChineseLabels(dialog, setup.isSave);
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogSetup& setup) {
    QFileDialog dialog(owner);
    ConfigureFileDialog(dialog, setup);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Both file modes allow a single file, so the first entry is the whole choice; an empty list
    // counts as a cancel.
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first();
}
