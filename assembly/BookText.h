#pragma once
// The book's text as a run of pieces in reading order, handed to a sink: ConvertBook collects
// them into one string, ConvertBookToFile writes them to the target as they come.

#include <cstddef>
#include <string_view>

struct EpubBook;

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
// for, then every spine chapter with its separator. False when the book gives no text after all
// (not prepared, no chapter with more than white space, or more than maxUnits units), whatever
// the sink was given by then. Chapters are converted side by side on ChapterWorkerCount(workers)
// threads in the ConversionMode current at the call, from the moment their files are unpacked.
bool WriteBookText(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxUnits, BookTextSink& sink,
                   unsigned workers = 0);
