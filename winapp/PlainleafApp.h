#pragma once
// The application object: prepares the common controls and the wait cursor, runs the main
// dialog modally and ends the program when it closes.

#include <windows.h>

#include <string>

class CPlainleafApp {
public:
    explicit CPlainleafApp(HINSTANCE instance) : m_hInstance(instance) {}

    // Shows the main dialog in the user's UI language until it is closed, with the book named by
    // the command line, if any, taken as if browsed for. FALSE then, as there is nothing more to
    // run.
    BOOL InitInstance(const std::u16string& bookArgument);

private:
    HINSTANCE m_hInstance;
};

// The first argument of a command line as Windows splits it (quotes, spaces, any script); empty
// when there is none. The program takes no options: the argument is a book ("Open with").
std::u16string BookArgument(LPCWSTR commandLine);

// Makes every BusyScope of the core (a whole conversion) show the system's wait cursor.
void InstallWaitCursor();
