#pragma once
// The application object: prepares the desktop side of the program, runs the main dialog
// modally and ends the program when it closes.

#include <QApplication>
#include <QTranslator>

#include "text/UiLanguage.h"

class CPlainleafApp : public QApplication {
    Q_OBJECT

public:
    CPlainleafApp(int& argc, char** argv);

    // Shows the main dialog until it is closed; FALSE then, as there is nothing more to run.
    bool InitInstance();

    // The program's name and icon, the dialog font, the Chinese texts of Qt's own dialogs where
    // installed and the user reads Chinese, and the wait cursor for long conversions.
    // InitInstance does it first.
    void PrepareDesktop();

    // The user's language, as the locale said when the program started.
    UiLanguage Language() const { return m_language; }

private:
    UiLanguage m_language;
    QTranslator m_qtTranslator;
};
