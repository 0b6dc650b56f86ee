#pragma once
// One book to a folder of texts, one per chapter (or per part of the table of contents), for the
// tools that take a chapter at a time (text to speech, translation, study).
//
// The folder holds "NNNN TITLE.txt" for each chapter that gives text, numbered from 1 among
// those, with at least four digits (more when the book has more chapters); TITLE is the
// chapter's title from the chapter walk (navigation label, else first heading), made safe for
// every system. "0000 书籍信息.txt" holds the information and title blocks when options ask for
// them. Each file holds its chapters' texts, each followed by CR LF CR LF as in the one-file
// text, in options.form. The folder is made under a hidden name beside the target and takes the
// target's name only once it is complete; a target that exists is never replaced.

#include <cstddef>
#include <string>
#include <string_view>

#include "assembly/BookResult.h"
#include "assembly/ConvertOptions.h"

enum class SplitBy {
    Chapters,         // one file per spine chapter
    TableOfContents,  // one per top-level entry of the navigation: a chapter goes with the last
                      // entry that starts at or before it
};

// Converted: the folder is in place. TargetError (fileCause): the folder or a file could not be
// made, or the target exists (AccessDenied); nothing is left behind. NotEncodable: as for a file.
BookResult ConvertBookToFolder(std::u16string_view source, std::u16string_view folder, const ConvertOptions& options,
                               SplitBy split);

// The file name for a part: "NNNN TITLE.txt", NNNN the number zero-padded to digits. The title
// is put on one line, characters that Windows refuses in names ('<>:"/\|?*' and controls)
// become '_', and it is cut to at most 150 bytes of UTF-8 at a character's edge; a title with no
// letter or digit left (only dots, slashes, spaces) is dropped ("NNNN.txt").
std::u16string SplitFileName(std::size_t number, std::size_t digits, std::u16string_view title);

// Removes the hidden folders (".plainleaf-*.folder") that runs killed before they were done left
// in folder: only those that no live run holds.
void RemoveStaleSplitFolders(std::u16string_view folder);

// The digits of the numbers for a book of count chapters: at least four.
std::size_t SplitNumberDigits(std::size_t count);
