// The Convert command of the main dialog (IDOK): the dialog's state handed to the command that
// every front end shares, and its boxes shown as this dialog's message boxes.

#include "app/MessageBox.h"
#include "app/PlainleafDlg.h"
#include "app/Resource.h"
#include "frontend/ConvertCommand.h"

namespace {

QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

class QtDialogShell : public DialogShell {
public:
    explicit QtDialogShell(CPlainleafDlg& dlg) : dlg_(dlg) {}

    void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) override {
        dlg_.MessageBox(Q(text), Q(caption), MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : 0));
    }
    bool AskYesNo(std::u16string_view text, std::u16string_view caption) override {
        return dlg_.MessageBox(Q(text), Q(caption), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void OpenFile(std::u16string_view path) override { dlg_.OpenWithAssociatedProgram(Q(path)); }

private:
    CPlainleafDlg& dlg_;
};

}  // namespace

void CPlainleafDlg::OnConvert() {
    UpdateData(true);
    ConvertRequest request;
    request.source = m_strEpubPath.toStdU16String();
    request.target = m_strTxtPath.toStdU16String();
    request.mode =
        GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST) == IDC_SPEED_FIRST ? SpeedFirst : AccuracyFirst;
    request.withChapterTitles = IsDlgButtonChecked(IDC_CHAPTER_TITLES);
    request.withBookInfo = IsDlgButtonChecked(IDC_BOOK_INFO);
    request.language = m_language;
    QtDialogShell shell(*this);
    RunConvertCommand(request, shell);
}
