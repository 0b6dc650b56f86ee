#include "assembly/OutputFile.h"

#include <bit>

FileErrorCause WriteOutputFile(std::u16string_view path, std::u16string_view text) {
    if (text.empty()) return FileErrorCause::None;
    if constexpr (std::endian::native == std::endian::little) {
        // The text's own bytes are already UTF-16LE: written as they are, with no copy of the book.
        std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
        return ReplaceFileContents(path, {"\xFF\xFE", bytes});
    } else {
        return ReplaceFileContents(path, EncodeText(text, OutputForm{}));
    }
}

namespace {

// Bytes are gathered up to this size before they go to the file.
constexpr std::size_t kWriteBlockBytes = std::size_t{1} << 20;

}  // namespace

OutputFileWriter::OutputFileWriter(std::u16string_view path, OutputForm form) : path_(path), encoder_(form) { Open(); }

void OutputFileWriter::Open() {
    // The old new file goes (removed by its destruction) before the next is made.
    file_.reset();
    file_ = std::make_unique<ReplacementFile>();
    failure_ = file_->Open(path_);
    encoder_.Reset();
    written_ = 0;
    buffer_.reserve(kWriteBlockBytes + kWriteBlockBytes / 2);
    buffer_ = encoder_.Mark();
}

void OutputFileWriter::Rewind() { Open(); }

void OutputFileWriter::Append(std::u16string_view text) {
    if (failure_ != FileErrorCause::None) return;
    encoder_.EncodeInBlocks(text, buffer_, kWriteBlockBytes, [this](std::string&) { Flush(); });
}

void OutputFileWriter::Flush() {
    if (!buffer_.empty() && failure_ == FileErrorCause::None) {
        failure_ = file_->Write(buffer_);
        written_ += buffer_.size();
    }
    buffer_.clear();
}

FileErrorCause OutputFileWriter::Commit() {
    encoder_.Finish(buffer_);
    Flush();
    if (failure_ == FileErrorCause::None) failure_ = file_->Commit();
    return failure_;
}
