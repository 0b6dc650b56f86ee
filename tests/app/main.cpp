// Runs every QtTest suite of the dialog program in one process, in a Chinese locale (the tests
// that look at the English dialog ask for it), whatever locale the machine has.

#include <QApplication>
#include <QTest>

#include "Suites.h"
#include "support/ScopedState.h"

int main(int argc, char** argv) {
    const ScopedLocale chinese(kChineseLocale);
    QApplication app(argc, argv);
    int failures = 0;
    for (QObject* suite : MakeSuites()) {
        failures += QTest::qExec(suite, argc, argv);
        delete suite;
    }
    return failures == 0 ? 0 : 1;
}
