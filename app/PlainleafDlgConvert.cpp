// The Convert command of the main dialog (IDOK): one book to one text file.

#include "app/MessageBox.h"
#include "app/PlainleafDlg.h"
#include "app/Resource.h"
#include "assembly/ConvertBook.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "chapter/ConversionMode.h"
#include "platform/FileSystem.h"

void CPlainleafDlg::OnConvert() {
    UpdateData(true);
    const std::u16string source = m_strEpubPath.toStdU16String();
    if (source.empty() || !PathFileExists(source)) {
        MessageBox(QStringLiteral("请选择正确的Epub文件！"), kApplicationTitle, MB_OK);
        return;
    }
    if (m_strTxtPath.isEmpty()) {
        MessageBox(QStringLiteral("请选择文本文件保存位置！"), kApplicationTitle, MB_OK);
        return;
    }
    const FileErrorCause cause = ConvertAndWrite();
    // A file that could not be written ends the conversion like an error passing out of it: the
    // book and its work folder are gone by the time the message shows.
    if (cause != FileErrorCause::None) {
        const QString message =
            QString::fromStdU16String(FileErrorMessage(cause, m_strTxtPath.toStdU16String()));
        MessageBox(message, kApplicationTitle, MB_OK | MB_ICONSTOP);
    }
}

// The book record lives until the last question of the conversion is answered.
FileErrorCause CPlainleafDlg::ConvertAndWrite() {
    EpubBook book(m_strEpubPath.toStdU16String());
    const bool speedFirst = GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST) == IDC_SPEED_FIRST;
    ConversionMode = speedFirst ? SpeedFirst : AccuracyFirst;
    const bool withChapterTitles = IsDlgButtonChecked(IDC_CHAPTER_TITLES);
    const bool withBookInfo = IsDlgButtonChecked(IDC_BOOK_INFO);

    const std::u16string text = ConvertBook(book, withBookInfo, withChapterTitles);
    if (text.empty()) {
        MessageBox(QStringLiteral("格式转换失败 或 空的Epub文档！"), QStringLiteral("格式转换失败"),
                   MB_OK | MB_ICONERROR);
        return FileErrorCause::None;
    }
    const FileErrorCause cause = WriteOutputFile(m_strTxtPath.toStdU16String(), text);
    if (cause != FileErrorCause::None) return cause;

    const int answer = MessageBox(QStringLiteral("格式转换完成！\n\n是否需要打开文档？"),
                                  QStringLiteral("格式转换完成！"), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) OpenWithAssociatedProgram(m_strTxtPath);
    return FileErrorCause::None;
}
