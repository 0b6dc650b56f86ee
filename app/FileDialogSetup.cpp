#include "app/FileDialogSetup.h"

#include <QFileDialog>
#include <QStringList>

namespace {

void SetChineseLabels(QFileDialog& dialog, bool isSave) {
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围(&I):"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名(&N):"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型(&T):"));
    dialog.setLabelText(QFileDialog::Accept, isSave ? QStringLiteral("保存(&S)") : QStringLiteral("打开(&O)"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
}

}  // namespace

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSetup& setup) {
    dialog.setWindowTitle(setup.title);
    dialog.setAcceptMode(setup.isSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(setup.filter);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
    SetChineseLabels(dialog, setup.isSave);
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogSetup& setup) {
    QFileDialog dialog(owner);
    ConfigureFileDialog(dialog, setup);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first();
}
