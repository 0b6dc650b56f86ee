#pragma once
// The main dialog with its outside world scripted: message boxes are recorded and answered,
// file dialogs answer what the test says, and opening a file is only recorded.

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/FileDialogSetup.h"
#include "app/PlainleafDlg.h"
#include "platform/UserLanguage.h"

struct ShownBox {
    QString text;
    QString caption;
    unsigned style = 0;
};

class ScriptedDlg : public CPlainleafDlg {
public:
    // In the language the locale gives, as the program starts it.
    explicit ScriptedDlg(UiLanguage language = UserUiLanguage()) : CPlainleafDlg(language) {}

    int MessageBox(const QString& text, const QString& caption, unsigned style) override;
    std::optional<QString> RunFileDialog(const FileDialogSetup& setup) override;
    void OpenWithAssociatedProgram(const QString& path) override { opened.push_back(path); }

    // Types into an edit box, as the user would, without the dialog taking it over yet.
    void Type(int editId, const QString& text);
    QString EditText(int editId) const;
    void ClickButton(int id);

    std::vector<ShownBox> boxes;
    std::deque<int> answers;                // given to the boxes in turn; IDOK when none is left
    std::function<void()> whileBoxIsShown;  // runs while each box is "on screen"
    std::vector<FileDialogSetup> fileDialogs;
    std::optional<QString> fileDialogAnswer;  // nothing: the user cancels
    std::vector<QString> opened;
};
