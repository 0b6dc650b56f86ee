#pragma once
// One book straight to its text file: ConvertBook and WriteOutputFile in one step that never
// holds the whole text, so that memory is bounded by a few chapters rather than the book.

#include <string_view>

#include "platform/FileSystem.h"

struct EpubBook;

enum class BookFileOutcome {
    Written,    // the target holds the text
    EmptyText,  // the book gave no text: nothing written, an existing target as it was
    FileError,  // the text could not be written (cause): an existing target as it was
};

struct BookFileResult {
    BookFileOutcome outcome = BookFileOutcome::EmptyText;
    FileErrorCause cause = FileErrorCause::None;
};

// The outcome is the one that ConvertBook followed by WriteOutputFile gives: an empty text wins
// over a target that cannot be written, and a text that cannot be written gives the cause that
// writing it whole would give. Each chapter's text goes to the target's new file as soon as it
// and those before it are known; the file replaces the target once the book is done.
// Chapters are converted on as many threads as ChapterWorkerCount(workers) gives.
BookFileResult ConvertBookToFile(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::u16string_view target,
                                 unsigned workers = 0);
