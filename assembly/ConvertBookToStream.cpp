#include "assembly/ConvertBookToStream.h"

#include <new>
#include <string>

#include "assembly/BookText.h"
#include "assembly/ConvertBook.h"
#include "assembly/TextEncoder.h"
#include "book/EpubBook.h"
#include "platform/BusyIndicator.h"

namespace {

// Bytes are gathered up to this size before they go to the stream.
constexpr std::size_t kStreamBlockBytes = std::size_t{256} << 10;

struct StreamFailed {};

// The text's bytes to a stream that cannot take them back; a failed write ends the conversion,
// since nothing more could reach the stream anyway.
class StreamSink : public BookTextSink {
public:
    // strict: a character the encoding cannot hold fails the book, and the stream must then have
    // had nothing, so the bytes wait for the end of the book.
    StreamSink(ByteStream& out, OutputForm form, bool strict) : out_(out), encoder_(form), strict_(strict) {}
    bool CanRewind() const override { return false; }

    void Finish() {
        if (Units() == 0) return;
        encoder_.Finish(buffer_);
        if (strict_ && encoder_.Replaced()) throw TextNotEncodable{};
        Send(true);
    }
    std::uint64_t Characters() const { return encoder_.Characters(); }
    std::uint64_t Replaced() const { return encoder_.Replaced(); }
    std::uint64_t BytesWritten() const { return written_; }

private:
    void Take(std::u16string_view piece) override {
        if (piece.empty()) return;
        if (!marked_) buffer_ = encoder_.Mark();
        marked_ = true;
        encoder_.EncodeInBlocks(piece, buffer_, kStreamBlockBytes, [this](std::string&) { Send(); });
        if (strict_ && encoder_.Replaced()) throw TextNotEncodable{};
        // Each piece goes out as it comes (a chapter, mostly): the reader sees the book grow.
        Send();
    }
    void Restart() override {}  // never asked of a sink that cannot rewind

    void Send(bool last = false) {
        if (buffer_.empty() || (strict_ && !last)) return;
        if (!out_.Write(buffer_)) throw StreamFailed{};
        written_ += buffer_.size();
        buffer_.clear();
    }

    ByteStream& out_;
    TextEncoder encoder_;
    std::string buffer_;
    const bool strict_;
    bool marked_ = false;
    std::uint64_t written_ = 0;
};

}  // namespace

BookResult ConvertBookToStream(std::u16string_view source, ByteStream& out, const ConvertOptions& options) {
    BusyScope busy;
    EpubBook book{std::u16string(source)};
    StreamSink sink(out, options.form, options.strictEncoding);
    BookResult result;
    try {
        result = WriteBookText(book, options, kMaxBookTextUnits, sink);
        if (result.outcome == BookOutcome::Converted) sink.Finish();
    } catch (const TextNotEncodable&) {
        result = ResultOf(book, BookOutcome::NotEncodable);
        result.replaced = sink.Replaced();
        return result;
    } catch (const StreamFailed&) {
        result = ResultOf(book, BookOutcome::TargetError);
        result.fileCause = FileErrorCause::Generic;
    } catch (const std::bad_alloc&) {
        // A book too large for this machine's memory fails like a book that gives no text.
        result = ResultOf(book, BookOutcome::NoText);
    }
    result.characters = sink.Characters();
    result.bytesWritten = sink.BytesWritten();
    result.replaced = sink.Replaced();
    return result;
}
