/*
 * Overrides the dialog's calls to the outside so that they record what they were given and return
 * scripted answers at once, and drives its controls by id.
 */
#include "ScriptedDlg.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "app/Resource.h"

int ScriptedDlg::MessageBox(const QString& text, const QString& caption, unsigned style) {
    boxes.push_back({text, caption, style});
    // Runs after the box is recorded and before an answer is taken, so the hook can look at
    // boxes.back() and still queue the answer.
    if (whileBoxIsShown) whileBoxIsShown();
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDlg::RunFileDialog(const FileDialogSetup& setup) {
    fileDialogs.push_back(setup);
    return fileDialogAnswer;
}

void ScriptedDlg::Type(int editId, const QString& text) { qobject_cast<QLineEdit*>(GetDlgItem(editId))->setText(text); }

QString ScriptedDlg::EditText(int editId) const { return qobject_cast<QLineEdit*>(GetDlgItem(editId))->text(); }

void ScriptedDlg::ClickButton(int id) { qobject_cast<QAbstractButton*>(GetDlgItem(id))->click(); }
