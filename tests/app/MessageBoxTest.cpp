// The message boxes made from a style word: buttons, their texts, the default one, the icon.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Suites.h"
#include "app/MessageBox.h"
#include "app/Resource.h"

namespace {

// The texts are sorted because the platform decides the order in which a box lays out its buttons.
// Expected lists in the table must therefore be in sorted order too, by character code: "&No"
// before "&Yes", and 否 (U+5426) before 是 (U+662F).
QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons()) texts << b->text();
    texts.sort();
    return texts;
}

// Shows a real box and has a key pressed in it as soon as it is up.
int AnswerWithKey(unsigned style, Qt::Key key) {
    // RunMessageBox does not return until the box is answered, so the key has to come from a timer
    // started beforehand, which fires inside the box's own event loop. With interval 0 it tries
    // again on each turn until a modal widget is there.
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            // Stopped before the key goes out, so that one call sends one key, even if handling it
            // runs the event loop again.
            presser.stop();
            QTest::keyClick(box, key);
        }
    });
    presser.start();
    return RunMessageBox(nullptr, "text", "caption", style, UiLanguage::English);
}

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    // UiLanguage can be a column because Suites.h declares its metatype. The icon travels as a
    // plain int, and the test slot casts the box's icon the same way.
    void styleGivesButtonsIconAndDefault_data() {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<int>("icon");
        QTest::newRow("OK, no icon") << MB_OK << UiLanguage::Chinese << QStringList{"确定"} << "确定"
                                     << int(QMessageBox::NoIcon);
        QTest::newRow("OK, error") << (MB_OK | MB_ICONERROR) << UiLanguage::Chinese << QStringList{"确定"} << "确定"
                                   << int(QMessageBox::Critical);
        QTest::newRow("Yes/No, question") << (MB_YESNO | MB_ICONQUESTION) << UiLanguage::Chinese
                                          << QStringList{"否(&N)", "是(&Y)"} << "是(&Y)" << int(QMessageBox::Question);
        QTest::newRow("OK in English") << (MB_OK | MB_ICONERROR) << UiLanguage::English << QStringList{"OK"} << "OK"
                                       << int(QMessageBox::Critical);
        QTest::newRow("Yes/No in English") << (MB_YESNO | MB_ICONQUESTION) << UiLanguage::English
                                           << QStringList{"&No", "&Yes"} << "&Yes" << int(QMessageBox::Question);
    }
    void styleGivesButtonsIconAndDefault() {
        QFETCH(unsigned, style);
        QFETCH(UiLanguage, language);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(int, icon);
        const auto box =
            MakeMessageBox(nullptr, "格式转换完成！\n\n是否需要打开文档？", "格式转换完成！", style, language);
        QCOMPARE(box->windowTitle(), QString("格式转换完成！"));
        QCOMPARE(box->text(), QString("格式转换完成！\n\n是否需要打开文档？"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(ButtonTexts(*box), buttons);
        // QVERIFY leaves the slot on failure, so the next line never reads the text of a missing
        // button.
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), defaultButton);
        QCOMPARE(int(box->icon()), icon);
    }

    // Return takes the default button and N the mnemonic of "&No". Escape must answer IDNO
    // although the box has no Cancel button.
    void answersAreTheIdsOfThePressedButtons() {
        QCOMPARE(AnswerWithKey(MB_YESNO | MB_ICONQUESTION, Qt::Key_Return), IDYES);
        QCOMPARE(AnswerWithKey(MB_YESNO | MB_ICONQUESTION, Qt::Key_N), IDNO);
        QCOMPARE(AnswerWithKey(MB_YESNO | MB_ICONQUESTION, Qt::Key_Escape), IDNO);
        QCOMPARE(AnswerWithKey(MB_OK, Qt::Key_Return), IDOK);
    }
};

}  // namespace

QObject* MakeMessageBoxSuite() { return new MessageBoxTest; }

#include "MessageBoxTest.moc"
