#pragma once
// The test suites of the dialog program, each made by its own source file.

#include <QMetaType>
#include <QObject>

#include <vector>

#include "text/UiLanguage.h"

Q_DECLARE_METATYPE(UiLanguage)

QObject* MakeDialogLayoutSuite();
QObject* MakeWindowMenuSuite();
QObject* MakeMessageBoxSuite();
QObject* MakeFileSelectionSuite();
QObject* MakeConvertCommandSuite();

inline std::vector<QObject*> MakeSuites() {
    return {MakeDialogLayoutSuite(), MakeWindowMenuSuite(), MakeMessageBoxSuite(), MakeFileSelectionSuite(),
            MakeConvertCommandSuite()};
}
