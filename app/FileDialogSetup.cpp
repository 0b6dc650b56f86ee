/*
 * Turns a toolkit-neutral description of an open or save dialog into a modal QFileDialog and gives
 * back the path picked. RunFileDialog builds the dialog, has ConfigureFileDialog apply the setup
 * and the labels, and only then shows it.
 */
#include "app/FileDialogSetup.h"

#include <QFileDialog>
#include <QStringList>

#include "app/Resource.h"

namespace {

void SetLabels(QFileDialog& dialog, bool isSave, UiLanguage language) {
    dialog.setLabelText(QFileDialog::LookIn, LoadText(DialogText::LookInLabel, language));
    dialog.setLabelText(QFileDialog::FileName, LoadText(DialogText::FileNameLabel, language));
    dialog.setLabelText(QFileDialog::FileType, LoadText(DialogText::FileTypeLabel, language));
    dialog.setLabelText(QFileDialog::Accept,
                        LoadText(isSave ? DialogText::SaveButton : DialogText::OpenButton, language));
    dialog.setLabelText(QFileDialog::Reject, LoadText(DialogText::CancelButton, language));
}

// The length is passed along because a view need not end in a NUL.
QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// Qt wants the bare suffix where Windows takes the pattern "*.txt".
QString BareSuffix(std::u16string_view extension) {
    // "*.txt" loses two characters and gives "txt"; an extension without that prefix passes
    // unchanged.
    if (extension.starts_with(u"*.")) extension.remove_prefix(2);
    return Q(extension);
}

}  // namespace

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSetup& setup, UiLanguage language) {
    dialog.setWindowTitle(Q(setup.title));
    dialog.setAcceptMode(setup.isSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile also accepts a name that does not exist yet, as a new target needs.
    dialog.setFileMode(setup.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(Q(setup.filterLabel));
    dialog.setDefaultSuffix(BareSuffix(setup.defaultExtension));
    // Qt's option is the negative one, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
    SetLabels(dialog, setup.isSave, language);
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogSetup& setup, UiLanguage language) {
    QFileDialog dialog(owner);
    ConfigureFileDialog(dialog, setup, language);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // Guards first(), which must not be called on an empty list.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first();
}
