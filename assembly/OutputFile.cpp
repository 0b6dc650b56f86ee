#include "assembly/OutputFile.h"

#include <bit>

FileErrorCause WriteOutputFile(std::u16string_view path, std::u16string_view text) {
    if (text.empty()) return FileErrorCause::None;
    constexpr std::string_view kByteOrderMark = "\xFF\xFE";
    if constexpr (std::endian::native == std::endian::little) {
        // The text's own bytes are already UTF-16LE: written as they are, with no copy of the book.
        std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
        return ReplaceFileContents(path, {kByteOrderMark, bytes});
    } else {
        std::string bytes(2 * text.size(), '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
        }
        return ReplaceFileContents(path, {kByteOrderMark, bytes});
    }
}

namespace {

// Pieces are gathered up to this size; a larger piece goes out on its own.
constexpr std::size_t kWriteBlockBytes = std::size_t{1} << 20;

}  // namespace

OutputFileWriter::OutputFileWriter(std::u16string_view path) : path_(path) { Open(); }

void OutputFileWriter::Open() {
    // The old new file goes (removed by its destruction) before the next is made.
    file_.reset();
    file_ = std::make_unique<ReplacementFile>();
    failure_ = file_->Open(path_);
    buffer_.reserve(kWriteBlockBytes);
    buffer_ = "\xFF\xFE";
}

void OutputFileWriter::Rewind() { Open(); }

void OutputFileWriter::Append(std::u16string_view text) {
    if (failure_ != FileErrorCause::None || text.empty()) return;
    const std::size_t bytes = text.size() * sizeof(char16_t);
    if constexpr (std::endian::native == std::endian::little) {
        // The text's own bytes are already UTF-16LE.
        std::string_view raw(reinterpret_cast<const char*>(text.data()), bytes);
        if (buffer_.size() + bytes > kWriteBlockBytes) Flush();
        if (bytes >= kWriteBlockBytes) Write(raw);
        else buffer_.append(raw);
    } else {
        for (char16_t c : text) {
            if (buffer_.size() + 2 > kWriteBlockBytes) Flush();
            buffer_.push_back(static_cast<char>(c & 0xFF));
            buffer_.push_back(static_cast<char>(c >> 8));
        }
    }
}

void OutputFileWriter::Flush() {
    if (!buffer_.empty()) Write(buffer_);
    buffer_.clear();
}

void OutputFileWriter::Write(std::string_view bytes) {
    if (failure_ == FileErrorCause::None) failure_ = file_->Write(bytes);
}

FileErrorCause OutputFileWriter::Commit() {
    Flush();
    if (failure_ == FileErrorCause::None) failure_ = file_->Commit();
    return failure_;
}
