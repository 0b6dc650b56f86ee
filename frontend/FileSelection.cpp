/*
 * Prepares the two file dialogs and turns a chosen path into new dialog contents. A command-line
 * book is made absolute first, then takes the same route as a browsed one, through the shared
 * rules for path and mode.
 */
#include "frontend/FileSelection.h"

#include "frontend/DialogRules.h"
#include "frontend/ResourceIds.h"
#include "platform/FileSystem.h"

FileDialogSetup EpubFileDialogSetup() {
    FileDialogSetup setup;
    setup.title = u"选择文件";
    setup.filterLabel = u"epub文件(*.epub)";
    setup.filterPattern = u"*.epub";
    setup.fileMustExist = true;
    return setup;
}

FileDialogSetup TxtFileDialogSetup() {
    FileDialogSetup setup;
    setup.isSave = true;
    setup.title = u"保存文件";
    setup.filterLabel = u"文本文件(*.txt)";
    setup.filterPattern = u"*.txt";
    setup.defaultExtension = u"*.txt";
    return setup;
}

// NULs are appended as single characters because appending a literal would stop at the first.
std::u16string FilterList(const FileDialogSetup& setup) {
    std::u16string list(setup.filterLabel);
    list += u'\0';
    list += setup.filterPattern;
    list += u'\0';
    list += u'\0';
    return list;
}

// 1048575 bytes check accuracy first, 1048576 speed first.
int ModeButtonForSize(std::uint64_t bookBytes) {
    return PreselectedMode(bookBytes) == SpeedFirst ? IDC_SPEED_FIRST : IDC_ACCURACY_FIRST;
}

ChosenBook ChooseBook(std::u16string_view path) {
    ChosenBook chosen{std::u16string(path), DeriveTargetPath(path), std::nullopt};
    // Without a size, modeButton stays empty while both paths are still filled.
    if (const std::optional<std::uint64_t> bytes = SizeOfFileOpenedAlone(path))
        chosen.modeButton = ModeButtonForSize(*bytes);
    return chosen;
}

ChosenBook ChooseBookArgument(std::u16string_view argument) { return ChooseBook(AbsolutePath(argument)); }
