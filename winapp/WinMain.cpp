/*
 * Runs the application on the command line's book; the exit code is 0 however the dialog ends.
 */
#include <windows.h>

#include "winapp/PlainleafApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    CPlainleafApp theApp(instance);
    theApp.InitInstance(BookArgument(GetCommandLineW()));
    return 0;
}
