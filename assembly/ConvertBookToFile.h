#pragma once
// One book straight to its text file, in any output form, without ever holding the whole text:
// each chapter's bytes go to the target's new file as soon as it and those before it are known,
// and the file replaces the target (the atomic replace of ReplacementFile) once the book is done.
// A stream target (a FIFO, a character device, a socket) is written where it is, and gets text
// only once it stands.

#include <string_view>

#include "assembly/BookResult.h"
#include "assembly/ConvertOptions.h"

struct EpubBook;

// When a target that cannot be made is told. BeforeWork (the command line, the library): before
// the archive is unpacked. AfterEmptyBook (the dialog): once the book has shown that it gives
// text, so that an empty book's outcome wins over the file error.
enum class TargetCheck { BeforeWork, AfterEmptyBook };

BookResult ConvertBookToFile(std::u16string_view source, std::u16string_view target, const ConvertOptions& options,
                             TargetCheck check);

// The same for a book record made by the caller, who keeps it (and its work folder) afterwards.
BookResult ConvertBookToFile(EpubBook& book, std::u16string_view target, const ConvertOptions& options,
                             TargetCheck check);
