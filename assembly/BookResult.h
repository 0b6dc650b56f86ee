#pragma once
// What one conversion came to: the outcome, why the book gave no text, what the target said, and
// the figures of the text written.

#include <cstdint>
#include <string>
#include <vector>

#include "book/EpubBook.h"
#include "platform/FileSystem.h"

enum class BookOutcome {
    Converted,     // the target holds the book's text
    NoText,        // the book was read but gave no text (problem NoText)
    NotOpened,     // the book failed before its package document was read: problem says why
    TargetError,   // the text could not be written: fileCause says why
    NotEncodable,  // strictEncoding, and a character the encoding cannot hold: nothing written
    Stopped,       // the stop check asked for it; nothing is kept of the text
};

struct BookResult {
    BookOutcome outcome = BookOutcome::NoText;
    BookProblem problem = BookProblem::None;          // with NoText and NotOpened
    std::u16string problemDetail;                     // with NoWorkRoot: the folder and the system's words
    FileErrorCause fileCause = FileErrorCause::None;  // with TargetError
    std::vector<LostChapter> lostChapters;            // chapters left out for want of their file
    std::uint32_t chapters = 0;                       // spine chapters that gave more than white space
    std::uint64_t characters = 0;                     // code points of the text, line ends as written
    std::uint64_t bytesWritten = 0;                   // bytes of the target, byte-order mark included
    std::uint64_t replaced = 0;                       // characters the encoding could not hold, written as '?'
};
