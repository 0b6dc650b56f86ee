#include "app/FileSelection.h"

#include "app/Resource.h"

namespace {

const QString kEpubEnding = QStringLiteral(".epub");

QChar LowerAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

}  // namespace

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
    return bytes >= kSpeedFirstMinBytes ? IDC_SPEED_FIRST : IDC_ACCURACY_FIRST;
}

QString DeriveTargetPath(const QString& epubPath) {
    QString ending = epubPath.right(kEpubEnding.size());
    for (QChar& c : ending) c = LowerAsciiLetter(c);
    QString target = epubPath;
    if (ending == kEpubEnding) target.chop(kEpubEnding.size());
    return target + QStringLiteral(".txt");
}
