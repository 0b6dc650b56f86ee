#include "assembly/ConvertBookToFile.h"

#include <new>
#include <string>

#include "assembly/BookText.h"
#include "assembly/ConvertBook.h"
#include "assembly/OutputFile.h"
#include "platform/BusyIndicator.h"

namespace {

class FileSink : public BookTextSink {
public:
    explicit FileSink(OutputFileWriter& writer) : writer_(writer) {}

private:
    // After a failed write the text is still counted, not kept: whether the book gives any text
    // decides which outcome the failure leads to.
    void Take(std::u16string_view piece) override { writer_.Append(piece); }
    void Restart() override { writer_.Rewind(); }
    OutputFileWriter& writer_;
};

BookFileResult Failed(FileErrorCause cause) { return {BookFileOutcome::FileError, cause}; }

// The target cannot even be opened for writing: the text is made in memory as ConvertBook makes
// it, so that an empty book still gives its own outcome first.
BookFileResult ConvertInMemory(EpubBook& book, bool withBookInfo, bool withChapterTitles, unsigned workers,
                               FileErrorCause cause) {
    if (ConvertBook(book, withBookInfo, withChapterTitles, kMaxBookTextUnits, workers).empty()) return {};
    return Failed(cause);
}

}  // namespace

BookFileResult ConvertBookToFile(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::u16string_view target,
                                 unsigned workers) {
    BusyScope busy;
    OutputFileWriter writer(target);
    if (writer.Failure() != FileErrorCause::None)
        return ConvertInMemory(book, withBookInfo, withChapterTitles, workers, writer.Failure());
    try {
        FileSink sink(writer);
        if (!WriteBookText(book, withBookInfo, withChapterTitles, kMaxBookTextUnits, sink, workers) ||
            sink.Units() == 0)
            return {};
    } catch (const std::bad_alloc&) {
        // A book too large for this machine's memory fails like a book that gives no text.
        return {};
    }
    FileErrorCause cause = writer.Commit();
    if (cause != FileErrorCause::None) return Failed(cause);
    return {BookFileOutcome::Written, FileErrorCause::None};
}
