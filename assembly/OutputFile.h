#pragma once
// The result file: FF FE, then the text's UTF-16 code units little-endian, nothing else.

#include <string>
#include <string_view>

#include "platform/FileSystem.h"

// Replaces the file at path with the text. An empty text writes nothing and leaves an existing
// file as it was. A failure leaves an existing file as it was too; the cause comes back.
FileErrorCause WriteOutputFile(std::u16string_view path, std::u16string_view text);

// The message for a file that could not be written, naming the path ("对 %1 的访问被拒绝。").
std::u16string FileErrorMessage(FileErrorCause cause, std::u16string_view path);
