#pragma once
// The book's text as a run of pieces in reading order, handed to a sink: ConvertBook collects
// them into one string, ConvertBookToFile and ConvertBookToStream encode and write them as they
// come.

#include <cstddef>
#include <string_view>

#include "assembly/BookResult.h"
#include "assembly/ConvertOptions.h"

struct EpubBook;
class XmlCursor;

// Thrown by a sink told to fail on a character that the output's encoding cannot hold.
struct TextNotEncodable {};

class BookTextSink {
public:
    virtual ~BookTextSink() = default;
    void Append(std::u16string_view piece) {
        units_ += piece.size();
        Take(piece);
    }
    // Units appended so far.
    std::size_t Units() const { return units_; }
    // Room for the text to come, as far as it can be known beforehand; a hint only.
    virtual void Expect(std::size_t /*units*/) {}
    // Whether Rewind takes back what the sink was given. One that cannot (a stream, a callback)
    // is given text only once it stands: no early start, and nothing before the first chapter
    // that has text.
    virtual bool CanRewind() const { return true; }
    // Forgets every piece: the text starts again from nothing.
    void Rewind() {
        units_ = 0;
        Restart();
    }

private:
    virtual void Take(std::u16string_view piece) = 0;
    virtual void Restart() = 0;
    std::size_t units_ = 0;
};

// Prepares the book and hands its text to sink: the information and title blocks when asked
// for, then every spine chapter with its separator. Converted when the book gave text; NoText
// when it gives none after all (no chapter with more than white space, or more than maxUnits
// units), NotOpened when it could not be prepared, Stopped when options.stop asked for it,
// whatever a sink that can rewind was given by then. The book record keeps the problem and the
// lost chapters too. Chapters are converted in options.mode side by side on up to
// ChapterWorkerCount(options.chapterWorkers) threads (as many as their files' sizes pay for), from
// the moment their files are unpacked when the sink can rewind and the archive is large enough to
// be followed; entries in a row that read one file are converted once. The result's figures other than chapters are the caller's to fill.
BookResult WriteBookText(EpubBook& book, const ConvertOptions& options, std::size_t maxUnits, BookTextSink& sink);

// The information and title blocks of a prepared book, as options ask for them; the cursor is
// used for the package document's and navigation's reading.
std::u16string BookHead(const EpubBook& book, XmlCursor& cursor, const ConvertOptions& options);

// The result of a book that ended before any text, with what the record knows of it.
BookResult ResultOf(const EpubBook& book, BookOutcome outcome);
