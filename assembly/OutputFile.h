#pragma once
// The result file: the text's bytes in an output form, by default FF FE and the text's UTF-16
// code units little-endian, nothing else.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "assembly/ConvertOptions.h"
#include "assembly/TextEncoder.h"
#include "platform/FileSystem.h"

// Replaces the file at path with the text in the system's format. An empty text writes nothing
// and leaves an existing file as it was. A failure leaves an existing file as it was too; the
// cause comes back.
FileErrorCause WriteOutputFile(std::u16string_view path, std::u16string_view text);

// The same file written as its text comes, piece by piece, without the whole text in memory: the
// byte-order mark and the pieces' bytes go to a new file beside the target, which replaces it
// only on Commit. Until then an existing target stays as it was, and without a successful Commit
// the new file is removed when the writer goes. A stream target (FIFO, device, socket) is written
// where it is and cannot be rewound. The first failure (making the file, or a write) is kept,
// later pieces are dropped, and Commit reports it.
class OutputFileWriter {
public:
    explicit OutputFileWriter(std::u16string_view path, OutputForm form = {});
    OutputFileWriter(const OutputFileWriter&) = delete;
    OutputFileWriter& operator=(const OutputFileWriter&) = delete;

    void Append(std::u16string_view text);
    // Drops everything appended so far: the new file is made afresh, as the constructor made it.
    void Rewind();
    // Whether Rewind takes back what was written: not for a target written in place.
    bool CanRewind() const { return !file_->WritesInPlace(); }
    FileErrorCause Failure() const { return failure_; }
    FileErrorCause Commit();
    // Bytes handed to the file so far, mark included; after Commit, the whole file.
    std::uint64_t BytesWritten() const { return written_; }
    // Code points of the text written, line ends as written.
    std::uint64_t Characters() const { return encoder_.Characters(); }
    // Characters the encoding could not hold, written as '?'.
    std::uint64_t Replaced() const { return encoder_.Replaced(); }

private:
    void Open();
    void Flush();

    std::u16string path_;
    std::unique_ptr<ReplacementFile> file_;
    TextEncoder encoder_;
    std::string buffer_;
    std::uint64_t written_ = 0;
    FileErrorCause failure_ = FileErrorCause::None;
};
