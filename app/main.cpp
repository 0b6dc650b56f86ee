/*
 * Creates the application before any widget, then runs the dialog.
 */
#include "app/PlainleafApp.h"

int main(int argc, char** argv) {
    CPlainleafApp theApp(argc, argv);
    theApp.InitInstance();
    return 0;
}
