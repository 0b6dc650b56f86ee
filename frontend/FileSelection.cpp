/*
 * Fills in the settings of the two file dialogs and turns a book's path into what the dialog
 * shows. Browsed paths and command-line arguments meet in ChooseBook, so both get their target
 * path and mode by the same rules.
 */
#include "frontend/FileSelection.h"

#include "frontend/DialogRules.h"
#include "frontend/DialogTexts.h"
#include "frontend/ResourceIds.h"
#include "platform/FileSystem.h"

FileDialogSetup EpubFileDialogSetup(UiLanguage language) {
    FileDialogSetup setup;
    setup.title = TextOf(DialogText::OpenDialogTitle, language);
    setup.filterLabel = TextOf(DialogText::EpubFilter, language);
    setup.filterPattern = u"*.epub";
    setup.fileMustExist = true;
    return setup;
}

FileDialogSetup TxtFileDialogSetup(UiLanguage language) {
    FileDialogSetup setup;
    setup.isSave = true;
    setup.title = TextOf(DialogText::SaveDialogTitle, language);
    setup.filterLabel = TextOf(DialogText::TxtFilter, language);
    setup.filterPattern = u"*.txt";
    setup.defaultExtension = u"*.txt";
    return setup;
}

std::u16string FilterList(const FileDialogSetup& setup) {
    std::u16string list(setup.filterLabel);
    // The NULs are appended as single characters, since a plain literal with NULs inside would be
    // taken only up to the first.
    list += u'\0';
    list += setup.filterPattern;
    list += u'\0';
    list += u'\0';
    return list;
}

int ModeButtonForSize(std::uint64_t bookBytes) {
    return PreselectedMode(bookBytes) == SpeedFirst ? IDC_SPEED_FIRST : IDC_ACCURACY_FIRST;
}

ChosenBook ChooseBook(std::u16string_view path) {
    ChosenBook chosen{std::u16string(path), DeriveTargetPath(path), std::nullopt};
    // When no size can be had, modeButton stays empty, but both paths are still given back.
    if (const std::optional<std::uint64_t> bytes = SizeOfFileOpenedAlone(path))
        chosen.modeButton = ModeButtonForSize(*bytes);
    return chosen;
}

ChosenBook ChooseBookArgument(std::u16string_view argument) { return ChooseBook(AbsolutePath(argument)); }
