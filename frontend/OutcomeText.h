#pragma once
// What plainleaf-cli and the library tell of a book that was not converted or lost chapters: the
// command line's words, each text the rest of its line after "BOOK: ", in the language asked for
// (frontend/CommandLineTexts.h). Made in one place, so that a program that calls the library
// reads what a user of the command line reads.

#include <string>
#include <string_view>

#include "assembly/BookResult.h"
#include "assembly/ConvertOptions.h"
#include "chinese/ChineseConversion.h"
#include "text/UiLanguage.h"

// What keeps a book from going to its target before any work is done.
enum class PathRefusal {
    None,
    MissingSource,        // no such file
    SourceIsFolder,       // the book path names a folder
    TargetIsSource,       // the target is the book itself, by whatever name
    TargetIsArchive,      // the target exists and is a ZIP archive, and may not be replaced
    MissingTargetFolder,  // the target's folder does not exist
    TargetIsFolder,       // the target is a folder
};

// The checks in the command line's order. source and target are core paths, nativeTarget the
// target as AbsoluteUserPath gives it; a target "-" (standard output) is not looked at.
PathRefusal CheckConversionPaths(std::u16string_view source, std::u16string_view target,
                                 const std::string& nativeTarget, bool mayReplaceArchive);

// The text of a refusal; targetAsGiven is the target as the user wrote it, target its core path.
std::string PathRefusalText(PathRefusal refusal, std::string_view targetAsGiven, std::u16string_view target,
                            UiLanguage language);

// A path whose bytes are not UTF-8, as given.
std::string NotUtf8PathText(std::string_view path, UiLanguage language);

// Why the book gave no text (outcomes NoText and NotOpened), why its text could not be written
// to target (TargetError), or that encoding could not hold a character (NotEncodable); empty for
// the other outcomes.
std::string BookOutcomeText(const BookResult& result, std::u16string_view target, TextEncoding encoding,
                            UiLanguage language);

// A converted book of which encoding could not hold result.replaced characters, written as '?'.
std::string ReplacedCharactersText(const BookResult& result, TextEncoding encoding, UiLanguage language);

// A target of --split that exists: the folder of texts is always a new one.
std::string SplitTargetExistsText(std::string_view targetAsGiven, std::u16string_view target, UiLanguage language);

// The configuration or dictionaries of Simplified <-> Traditional that could not be opened.
std::string ChineseProblemText(const ChineseOpening& opened, UiLanguage language);

// A chapter left out, named by its title in the navigation where it has one.
std::string LostChapterText(const LostChapter& chapter, UiLanguage language);
