#pragma once
// The application object: prepares the desktop side of the program, runs the main dialog
// modally and ends the program when it closes.

#include <QApplication>
#include <QTranslator>

class CPlainleafApp : public QApplication {
    Q_OBJECT

public:
    CPlainleafApp(int& argc, char** argv);

    // Shows the main dialog until it is closed; FALSE then, as there is nothing more to run.
    bool InitInstance();

    // The program's name and icon, the dialog font, the Chinese texts of Qt's own dialogs where
    // installed, and the wait cursor for long conversions. InitInstance does it first.
    void PrepareDesktop();

private:
    QTranslator m_qtTranslator;
};
