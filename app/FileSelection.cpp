#include "app/FileSelection.h"

#include "app/Resource.h"
#include "frontend/DialogRules.h"

FileDialogSetup EpubFileDialogSetup() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("选择文件");
    setup.filter = QStringLiteral("epub文件") + QStringLiteral("(*.epub)");
    setup.fileMustExist = true;
    return setup;
}

FileDialogSetup TxtFileDialogSetup() {
    FileDialogSetup setup;
    setup.isSave = true;
    setup.title = QStringLiteral("保存文件");
    setup.filter = QStringLiteral("文本文件") + QStringLiteral("(*.txt)");
    setup.defaultSuffix = QStringLiteral("txt");
    setup.confirmOverwrite = true;
    return setup;
}

int ModeButtonForSize(qint64 bytes) {
    if (bytes < 0) return IDC_ACCURACY_FIRST;
    return PreselectedMode(static_cast<std::uint64_t>(bytes)) == SpeedFirst ? IDC_SPEED_FIRST : IDC_ACCURACY_FIRST;
}

QString DeriveTargetPath(const QString& epubPath) {
    return QString::fromStdU16String(DeriveTargetPath(epubPath.toStdU16String()));
}
