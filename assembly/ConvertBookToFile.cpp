#include "assembly/ConvertBookToFile.h"

#include <new>
#include <string>

#include "assembly/BookText.h"
#include "assembly/ConvertBook.h"
#include "assembly/OutputFile.h"
#include "book/EpubBook.h"
#include "platform/BusyIndicator.h"

namespace {

class FileSink : public BookTextSink {
public:
    FileSink(OutputFileWriter& writer, bool strict) : writer_(writer), strict_(strict) {}
    bool CanRewind() const override { return writer_.CanRewind(); }

private:
    // After a failed write the text is still counted, not kept: whether the book gives any text
    // decides which outcome the failure leads to.
    void Take(std::u16string_view piece) override {
        writer_.Append(piece);
        if (strict_ && writer_.Replaced()) throw TextNotEncodable{};
    }
    void Restart() override { writer_.Rewind(); }
    OutputFileWriter& writer_;
    const bool strict_;
};

// Takes the text and keeps nothing of it: for a target that cannot be made, whose failure is told
// only once the book has shown that it gives text.
class DroppedText : public BookTextSink {
    void Take(std::u16string_view) override {}
    void Restart() override {}
};

BookResult TargetFailed(BookResult result, FileErrorCause cause) {
    result.outcome = BookOutcome::TargetError;
    result.fileCause = cause;
    result.characters = result.bytesWritten = 0;
    return result;
}

BookResult Convert(EpubBook& book, OutputFileWriter& writer, const ConvertOptions& options, TargetCheck check) {
    if (writer.Failure() != FileErrorCause::None) {
        if (check == TargetCheck::BeforeWork)
            return TargetFailed(ResultOf(book, BookOutcome::TargetError), writer.Failure());
        DroppedText dropped;
        BookResult result = WriteBookText(book, options, kMaxBookTextUnits, dropped);
        return result.outcome == BookOutcome::Converted ? TargetFailed(result, writer.Failure()) : result;
    }
    FileSink sink(writer, options.strictEncoding);
    BookResult result;
    try {
        result = WriteBookText(book, options, kMaxBookTextUnits, sink);
    } catch (const TextNotEncodable&) {
        // The new file goes with the writer: the target stays as it was.
        result = ResultOf(book, BookOutcome::NotEncodable);
        result.replaced = writer.Replaced();
        return result;
    }
    if (result.outcome != BookOutcome::Converted) return result;
    if (FileErrorCause cause = writer.Commit(); cause != FileErrorCause::None) return TargetFailed(result, cause);
    result.characters = writer.Characters();
    result.bytesWritten = writer.BytesWritten();
    result.replaced = writer.Replaced();
    return result;
}

}  // namespace

BookResult ConvertBookToFile(EpubBook& book, std::u16string_view target, const ConvertOptions& options,
                             TargetCheck check) {
    BusyScope busy;
    try {
        OutputFileWriter writer(target, options.form);
        return Convert(book, writer, options, check);
    } catch (const std::bad_alloc&) {
        // A book too large for this machine's memory fails like a book that gives no text.
        return ResultOf(book, BookOutcome::NoText);
    }
}

BookResult ConvertBookToFile(std::u16string_view source, std::u16string_view target, const ConvertOptions& options,
                             TargetCheck check) {
    EpubBook book{std::u16string(source)};
    return ConvertBookToFile(book, target, options, check);
}
