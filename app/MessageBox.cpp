#include "app/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "app/Resource.h"

namespace {

// The low hex digit selects the buttons and the next one the icon: 0x24 splits into 0x04,
// MB_YESNO, and 0x20, MB_ICONQUESTION.
constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;

QMessageBox::Icon IconOf(unsigned style) {
    switch (style & kIconMask) {
        case MB_ICONSTOP: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONWARNING: return QMessageBox::Warning;
        case MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

void AddButtons(QMessageBox& box, unsigned style, UiLanguage language) {
    if ((style & kButtonMask) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(LoadText(DialogText::YesButton, language));
        box.button(QMessageBox::No)->setText(LoadText(DialogText::NoButton, language));
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(LoadText(DialogText::OkButton, language));
        box.setDefaultButton(QMessageBox::Ok);
    }
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style,
                                            UiLanguage language) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(caption);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(IconOf(style));
    AddButtons(*box, style, language);
    return box;
}

int RunMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style, UiLanguage language) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, text, caption, style, language);
    box->exec();
    if ((style & kButtonMask) != MB_YESNO) return IDOK;
    // Esc and the close box count as No: only a clear Yes opens anything.
    return box->clickedButton() == box->button(QMessageBox::Yes) ? IDYES : IDNO;
}
