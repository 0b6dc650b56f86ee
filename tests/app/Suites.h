#pragma once
// The test suites of the dialog program, each made by its own source file.

#include <QObject>

#include <vector>

QObject* MakeDialogLayoutSuite();
QObject* MakeWindowMenuSuite();
QObject* MakeMessageBoxSuite();
QObject* MakeFileSelectionSuite();
QObject* MakeConvertCommandSuite();

inline std::vector<QObject*> MakeSuites() {
    return {MakeDialogLayoutSuite(), MakeWindowMenuSuite(), MakeMessageBoxSuite(), MakeFileSelectionSuite(),
            MakeConvertCommandSuite()};
}
