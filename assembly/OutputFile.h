#pragma once
// The result file: FF FE, then the text's UTF-16 code units little-endian, nothing else.

#include <memory>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

// Replaces the file at path with the text. An empty text writes nothing and leaves an existing
// file as it was. A failure leaves an existing file as it was too; the cause comes back.
FileErrorCause WriteOutputFile(std::u16string_view path, std::u16string_view text);

// The same file written as its text comes, piece by piece, without the whole text in memory: the
// byte-order mark and the pieces go to a new file beside the target, which replaces it only on
// Commit. Until then an existing target stays as it was, and without a successful Commit the new
// file is removed when the writer goes. The first failure (making the file, or a write) is kept,
// later pieces are dropped, and Commit reports it.
class OutputFileWriter {
public:
    explicit OutputFileWriter(std::u16string_view path);
    OutputFileWriter(const OutputFileWriter&) = delete;
    OutputFileWriter& operator=(const OutputFileWriter&) = delete;

    void Append(std::u16string_view text);
    // Drops everything appended so far: the new file is made afresh, as the constructor made it.
    void Rewind();
    FileErrorCause Failure() const { return failure_; }
    FileErrorCause Commit();

private:
    void Open();
    void Flush();
    void Write(std::string_view bytes);

    std::u16string path_;
    std::unique_ptr<ReplacementFile> file_;
    std::string buffer_;
    FileErrorCause failure_ = FileErrorCause::None;
};
