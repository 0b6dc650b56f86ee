#pragma once
// One book to a stream of bytes that cannot be taken back (standard output, a caller's buffer):
// the bytes of options.form, as the chapters arrive.

#include <string_view>

#include "assembly/BookResult.h"
#include "assembly/ConvertOptions.h"

// Where the bytes go. Write takes all of bytes or fails; after a failure nothing more is written
// and the conversion ends with TargetError (fileCause Generic; the stream keeps its own reason).
class ByteStream {
public:
    virtual ~ByteStream() = default;
    virtual bool Write(std::string_view bytes) = 0;
};

// The stream receives only text that stands: nothing of a book that turns out to give no text
// (its head waits for the first chapter with text), and nothing that would have to be taken back.
// What it was given stays given: a book stopped half-way, or one whose text outgrows the bound of
// a book (kMaxBookTextUnits, then NoText), leaves the stream with the text up to there.
BookResult ConvertBookToStream(std::u16string_view source, ByteStream& out, const ConvertOptions& options);
