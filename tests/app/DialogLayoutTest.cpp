// Templates 102 and 100 as the user meets them: controls, ids, texts, places, Tab order, the
// window frame, and the state the main dialog opens in; in English too, where every text must
// still fit its control.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "Suites.h"
#include "ScriptedDlg.h"
#include "app/AboutDlg.h"
#include "app/DialogUnits.h"
#include "app/Resource.h"

namespace {

// One expected control, plain data compared with the live widget at the same index. The rectangle
// is x, y, width and height in dialog units, so it holds for whichever font the dialog uses;
// MapDialogRect turns it into pixels at the time of the check.
struct Expected {
    const char* className;
    int id;
    QString text;
    QRect dialogUnits;
};

const std::vector<Expected>& MainDialogControls() {
    // Order matters: entry i is compared with dlg.Controls()[i]. Leaving out the entries with id
    // -1 and the two radio buttons gives the Tab order the tests expect, 1, 2, then 1000 to 1005.
    // Id -1 is what ControlId must return for the labels and the group box.
    static const std::vector<Expected> controls = {
        {"QPushButton", 1, "转换", {102, 81, 41, 14}},
        {"QPushButton", 2, "退出", {198, 81, 41, 14}},
        {"QLabel", -1, "Epub文件:", {13, 25, 33, 8}},
        {"QLabel", -1, "Txt文件:", {13, 45, 28, 8}},
        {"QLineEdit", 1000, "", {51, 23, 147, 12}},
        {"QLineEdit", 1001, "", {51, 43, 147, 12}},
        {"QPushButton", 1002, "浏览...", {201, 22, 31, 14}},
        {"QPushButton", 1003, "浏览...", {201, 42, 31, 14}},
        {"QGroupBox", -1, "请选择您要转换的原始文件和目标文件", {7, 7, 232, 69}},
        {"QCheckBox", 1004, "导出书籍信息", {14, 61, 57, 10}},
        {"QCheckBox", 1005, "导出章节标题", {76, 61, 57, 10}},
        {"QRadioButton", 1006, "速度优先", {153, 61, 38, 10}},
        {"QRadioButton", 1007, "精度优先", {197, 61, 38, 10}},
    };
    return controls;
}

QString TextOf(const QWidget* w) {
    // QAbstractButton covers push buttons, check boxes and radio buttons in one cast. A widget of
    // none of the four kinds gives an empty string, which ExpectTextsFit passes over.
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    return {};
}

// The controls reached by pressing Tab over and over, starting before the first one.
std::vector<QWidget*> TabChain(QWidget* dialog) {
    std::vector<QWidget*> chain;
    // The focus chain is a ring through the dialog itself, so arriving back at the dialog ends the
    // walk. Widgets with Qt::ClickFocus or Qt::NoFocus lack the Tab bit and are left out;
    // visibility and enabled state play no part.
    for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
    return chain;
}

// The room a control's text needs, in pixels: the text's extent in the control's font, and for
// buttons the indicator or margins the style draws beside it.
int WidthNeeded(const QWidget* w) {
    const QFontMetrics metrics(w->font());
    const int text = metrics.horizontalAdvance(TextOf(w));
    const QStyle* style = w->style();
    if (qobject_cast<const QCheckBox*>(w))
        return text + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    if (qobject_cast<const QRadioButton*>(w))
        return text + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
    // The margin counts twice, once for each side of the text.
    if (qobject_cast<const QPushButton*>(w)) return text + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
    // The box's own size hint already allows for its title, so the text width measured above is
    // not added to it.
    if (qobject_cast<const QGroupBox*>(w)) return w->minimumSizeHint().width();
    return text;
}

void ExpectTextsFit(const std::vector<QWidget*>& controls) {
    for (const QWidget* w : controls) {
        // The icon label has no text to measure, and a line edit scrolls, so its contents may be
        // wider than the box.
        if (TextOf(w).isEmpty() || qobject_cast<const QLineEdit*>(w)) continue;
        QVERIFY2(
            WidthNeeded(w) <= w->width(),
            qPrintable(QString("\"%1\" needs %2 pixels, has %3").arg(TextOf(w)).arg(WidthNeeded(w)).arg(w->width())));
        if (!qobject_cast<const QGroupBox*>(w))
            QVERIFY2(QFontMetrics(w->font()).height() <= w->height(), qPrintable(TextOf(w)));
    }
}

// The widgets against the shared template of their language, place by place.
void ExpectMatchesTemplate(const std::vector<QWidget*>& controls, const DialogTemplate& tmpl, const QFont& font) {
    const DialogBaseUnits units = BaseUnitsOf(font);
    // The counts are compared first because the loop indexes both lists with i. A failed check
    // returns from this helper only: the calling slot goes on with its next line, with the failure
    // already recorded.
    QCOMPARE(controls.size(), tmpl.controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& c = tmpl.controls[i];
        QCOMPARE(ControlId(controls[i]), c.id);
        QCOMPARE(TextOf(controls[i]), QString::fromStdU16String(std::u16string(c.text)));
        QCOMPARE(controls[i]->geometry(), MapDialogRect(QRect(c.rect.x, c.rect.y, c.rect.width, c.rect.height), units));
    }
}

// Turns a list of widgets into plain numbers, so that a whole Tab order can be checked in one
// comparison.
std::vector<int> Ids(const std::vector<QWidget*>& widgets) {
    std::vector<int> ids;
    for (QWidget* w : widgets) ids.push_back(ControlId(w));
    return ids;
}

// Qt Test runs the private slots and pairs a slot with its data table by name, so renaming one
// means renaming its "_data" partner too. Slots build their own dialogs and share no members, so
// none depends on another having run. Q_OBJECT in a .cpp file is also why the .moc file is
// included at the end.
class DialogLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Rounded edge by edge like Windows, so neighbouring controls never overlap or gap by a pixel.
    void dialogUnitsMapLikeWindows_data() {
        QTest::addColumn<QRect>("units");
        QTest::addColumn<int>("baseX");
        QTest::addColumn<int>("baseY");
        QTest::addColumn<QRect>("pixels");
        // Horizontal units are quarters of baseX, vertical ones eighths of baseY. Top is 81*13/8 =
        // 131.6, so 132; bottom is 95*13/8 = 154.4, so 154; the height is their difference, 22.
        // Rounding the height by itself would give 14*13/8 = 22.75, so 23, and fail this row.
        QTest::newRow("Tahoma 8pt") << QRect(102, 81, 41, 14) << 6 << 13 << QRect(153, 132, 62, 22);
        // Here the width tells the two ways of rounding apart: the edges 178.5 and 250.25 become
        // 179 and 250, which leaves 71, while 41*7/4 = 71.75 alone would round to 72. The left
        // edge also shows that a half rounds up.
        QTest::newRow("YaHei 9pt") << QRect(102, 81, 41, 14) << 7 << 17 << QRect(179, 172, 71, 30);
        QTest::newRow("200 %") << QRect(7, 7, 232, 69) << 14 << 32 << QRect(25, 28, 812, 276);
        QTest::newRow("origin") << QRect(0, 0, 4, 8) << 8 << 16 << QRect(0, 0, 8, 16);
    }
    void dialogUnitsMapLikeWindows() {
        QFETCH(QRect, units);
        QFETCH(int, baseX);
        QFETCH(int, baseY);
        QFETCH(QRect, pixels);
        QCOMPARE(MapDialogRect(units, {baseX, baseY}), pixels);
    }

    void baseUnitsFollowTheFontSize() {
        QFont small = DialogFont();
        QFont large = small;
        large.setPointSizeF(small.pointSizeF() * 2);
        const DialogBaseUnits s = BaseUnitsOf(small);
        const DialogBaseUnits l = BaseUnitsOf(large);
        // With at least 4 by 8 pixels, one dialog unit is no smaller than one pixel in either
        // direction.
        QVERIFY(s.x >= 4 && s.y >= 8);
        // Base units are whole pixels, so doubling the point size need not double them exactly;
        // the tolerance takes up rounding and font hinting.
        QVERIFY2(qAbs(l.x - 2 * s.x) <= 1, qPrintable(QString("%1 vs %2").arg(l.x).arg(s.x)));
        QVERIFY2(qAbs(l.y - 2 * s.y) <= 2, qPrintable(QString("%1 vs %2").arg(l.y).arg(s.y)));
    }

    void dialogFontIsNinePointWithACjkFallback() {
        const QFont font = DialogFont();
        QCOMPARE(font.pointSizeF(), 9.0);
        QVERIFY(font.families().contains("Noto Sans CJK SC"));
        // Listing a family proves nothing about its being installed, so a glyph from the Convert
        // button's text is looked up as well.
        QVERIFY(QFontMetrics(font).inFontUcs4(U'转'));
    }

    void mainDialogHasTheTemplateControlsInOrder() {
        ScriptedDlg dlg;
        const DialogBaseUnits units = BaseUnitsOf(dlg.font());
        const auto& expected = MainDialogControls();
        // This must come before the loop, which reads dlg.Controls() at every index of the
        // expected table.
        QCOMPARE(dlg.Controls().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QWidget* w = dlg.Controls()[i];
            const QString where = QString("control %1").arg(i);
            // inherits also accepts subclasses, so a control may be a specialised widget as long
            // as it derives from the named class.
            QVERIFY2(w->inherits(expected[i].className), qPrintable(where));
            QCOMPARE(ControlId(w), expected[i].id);
            QCOMPARE(TextOf(w), expected[i].text);
            QCOMPARE(w->geometry(), MapDialogRect(expected[i].dialogUnits, units));
        }
        QCOMPARE(dlg.size(), MapDialogSize(246, 100, units));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog, so the fixed
        // pixel places stay valid.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        QCOMPARE(dlg.windowTitle(), QString("Plainleaf (Marrowbook SE Plug-in)"));
    }

    void englishDialogsAreTheEnglishTemplates() {
        ScriptedDlg dlg(UiLanguage::English);
        ExpectMatchesTemplate(dlg.Controls(), MainDialogTemplate(UiLanguage::English), dlg.font());
        QCOMPARE(dlg.size(), MapDialogSize(300, 114, BaseUnitsOf(dlg.font())));
        QCOMPARE(dlg.windowTitle(), QString("Plainleaf (Marrowbook SE Plug-in)"));
        QCOMPARE(TextOf(dlg.GetDlgItem(IDOK)), QString("Convert"));
        QCOMPARE(TextOf(dlg.GetDlgItem(IDC_ACCURACY_FIRST)), QString("Accuracy first"));
        // The same ids in the same order as in the Chinese dialog: the language changes texts and
        // places, not the Tab order.
        QCOMPARE(Ids(TabChain(&dlg)), (std::vector<int>{1, 2, 1000, 1001, 1002, 1003, 1004, 1005}));

        CAboutDlg about(UiLanguage::English);
        ExpectMatchesTemplate(about.Controls(), AboutDialogTemplate(UiLanguage::English), about.font());
        QCOMPARE(about.windowTitle(), QString("About Plainleaf"));
        QCOMPARE(TextOf(about.Controls()[3]), QString("OK"));
    }

    void everyTextFitsItsControlInBothLanguages_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::newRow("Chinese") << UiLanguage::Chinese;
        QTest::newRow("English") << UiLanguage::English;
    }
    void everyTextFitsItsControlInBothLanguages() {
        QFETCH(UiLanguage, language);
        ScriptedDlg dlg(language);
        ExpectTextsFit(dlg.Controls());
        CAboutDlg about(language);
        ExpectTextsFit(about.Controls());
    }

    void mainDialogTabOrderFollowsTheTemplateAndSkipsTheRadioButtons() {
        ScriptedDlg dlg;
        QCOMPARE(Ids(TabChain(&dlg)), (std::vector<int>{1, 2, 1000, 1001, 1002, 1003, 1004, 1005}));
        // Click focus lets the mouse focus the radio button but keeps it out of the list TabChain
        // collects.
        QCOMPARE(dlg.GetDlgItem(IDC_SPEED_FIRST)->focusPolicy(), Qt::ClickFocus);
    }

    void groupBoxStaysBehindTheControlsItFrames() {
        ScriptedDlg dlg;
        dlg.show();
        // childAt finds visible children only, so the dialog has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (int id : {IDC_EPUB_PATH, IDC_BROWSE_TXT, IDC_BOOK_INFO, IDC_ACCURACY_FIRST}) {
            QWidget* control = dlg.GetDlgItem(id);
            // The group box is a sibling that covers the same area, and its entry comes after
            // those of the edit boxes and browse buttons. Qt stacks later siblings on top, so
            // unless the box is lowered, childAt would return it here and it would also take the
            // mouse clicks.
            QCOMPARE(dlg.childAt(control->geometry().center()), control);
        }
    }

    void onlyConvertIsTheDefaultButton() {
        ScriptedDlg dlg;
        for (QWidget* w : dlg.Controls())
            if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->isDefault(), ControlId(w) == IDOK);
    }

    void mainWindowHasItsOwnTaskbarEntryAndNoMinMaxBoxes() {
        ScriptedDlg dlg;
        const Qt::WindowFlags flags = dlg.windowFlags();
        // The whole type field is compared because Qt::Dialog contains the Qt::Window bit; testing
        // that bit alone would also pass for an ordinary dialog.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QVERIFY(!dlg.windowIcon().isNull());
    }

    void mainDialogOpensCentred() {
        ScriptedDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QPoint offset = dlg.frameGeometry().center() - dlg.screen()->availableGeometry().center();
        // Centres are whole pixels, so an odd difference in size cannot be split evenly. The slack
        // of 2 is the horizontal and vertical offsets added together.
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void mainDialogOpensWithTheDefaultChoices() {
        ScriptedDlg dlg;
        dlg.show();
        // Active, not just exposed: QApplication::focusWidget() returns null while no window of
        // the program has the focus, and the last check needs it.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.EditText(IDC_EPUB_PATH), QString());
        QCOMPARE(dlg.EditText(IDC_TXT_PATH), QString());
        QVERIFY(dlg.IsDlgButtonChecked(IDC_BOOK_INFO));
        QVERIFY(!dlg.IsDlgButtonChecked(IDC_CHAPTER_TITLES));
        QCOMPARE(dlg.GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST), IDC_SPEED_FIRST);
        QVERIFY(!dlg.IsDlgButtonChecked(IDC_ACCURACY_FIRST));
        QCOMPARE(QApplication::focusWidget(), dlg.GetDlgItem(IDOK));
    }

    void radioPairIsExclusiveUnderTheMouse() {
        ScriptedDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.GetDlgItem(IDC_ACCURACY_FIRST), Qt::LeftButton);
        QCOMPARE(dlg.GetCheckedRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST), IDC_ACCURACY_FIRST);
        QVERIFY(!dlg.IsDlgButtonChecked(IDC_SPEED_FIRST));
        // Sets the pair back from code, to show that this path unchecks the other button just as
        // the click did.
        dlg.CheckRadioButton(IDC_SPEED_FIRST, IDC_ACCURACY_FIRST, IDC_SPEED_FIRST);
        QVERIFY(!dlg.IsDlgButtonChecked(IDC_ACCURACY_FIRST));
    }

    void enterConvertsAndKeepsTheDialogOpenWhileEscEndsIt() {
        ScriptedDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The key goes to an edit box, not to the button, so the conversion starts only if the
        // dialog passes Return on to its default button. With both paths empty the attempt ends in
        // one message box.
        QTest::keyClick(dlg.GetDlgItem(IDC_EPUB_PATH), Qt::Key_Return);
        QCOMPARE(dlg.boxes.size(), std::size_t(1));
        QCOMPARE(dlg.boxes[0].text, QString("请选择正确的Epub文件！"));
        QVERIFY(dlg.isVisible());
        // QDialog turns Escape into reject(), which hides the dialog and sets the result checked
        // below.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void quitButtonEndsTheDialog() {
        ScriptedDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.ClickButton(IDCANCEL);
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.boxes.empty());
    }

    void aboutBoxHasTheTemplateControls() {
        CAboutDlg about(UiLanguage::Chinese);
        const DialogBaseUnits units = BaseUnitsOf(about.font());
        // Built here because entry 2 takes its text from the dialog itself: the loop checks that
        // label's class, id and place, and a separate check below requires some text. Entries
        // follow the template, not the screen: the last label, at y 26, sits between those at 14
        // and 38.
        const std::vector<Expected> expected = {
            {"QLabel", -1, "", {14, 14, 20, 20}},
            {"QLabel", -1, "Plainleaf (v1.0)", {42, 14, 114, 8}},
            {"QLabel", -1, TextOf(about.Controls()[2]), {42, 38, 114, 8}},
            {"QPushButton", 1, "确定", {152, 51, 50, 14}},
            {"QLabel", -1, "更多格式转换和排版功能请使用 Marrowbook SE", {42, 26, 152, 8}},
        };
        QCOMPARE(about.Controls().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QWidget* w = about.Controls()[i];
            QVERIFY(w->inherits(expected[i].className));
            QCOMPARE(ControlId(w), expected[i].id);
            QCOMPARE(TextOf(w), expected[i].text);
            QCOMPARE(w->geometry(), MapDialogRect(expected[i].dialogUnits, units));
        }
        QVERIFY(!TextOf(about.Controls()[2]).isEmpty());  // the maker's notice
        // Entry 0 has no text because the label shows a picture; a null pixmap would leave it
        // blank.
        QVERIFY(!qobject_cast<QLabel*>(about.Controls()[0])->pixmap().isNull());
        QVERIFY(qobject_cast<QPushButton*>(about.Controls()[3])->isDefault());
        QCOMPARE(about.windowTitle(), QString("关于 Plainleaf"));
        QCOMPARE(about.size(), MapDialogSize(209, 72, units));
        // Plain text keeps QLabel from guessing whether its string is markup.
        QCOMPARE(qobject_cast<QLabel*>(about.Controls()[1])->textFormat(), Qt::PlainText);
    }

    void aboutBoxOkEndsIt() {
        CAboutDlg about(UiLanguage::English);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        qobject_cast<QAbstractButton*>(about.Controls()[3])->click();
        QVERIFY(!about.isVisible());
        // Accepted tells OK apart from Escape, which would hide the box too but leave Rejected.
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
};

}  // namespace

// The class sits in an unnamed namespace, so other files can reach it only through this function.
// The object has no parent, so the caller has to delete it.
QObject* MakeDialogLayoutSuite() { return new DialogLayoutTest; }

#include "DialogLayoutTest.moc"
