// Runs every QtTest suite of the dialog program in one process.

#include <QApplication>
#include <QTest>

#include "Suites.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (QObject* suite : MakeSuites()) {
        failures += QTest::qExec(suite, argc, argv);
        delete suite;
    }
    return failures == 0 ? 0 : 1;
}
