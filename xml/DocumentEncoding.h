#pragma once
// How markup files say what encoding they are in.

#include <string>
#include <string_view>

// The encoding that a document declares near its start: the XML declaration's encoding, or an
// HTML meta element's charset. Empty when there is none. Only ASCII-compatible bytes are read.
std::string DeclaredEncoding(std::string_view bytes);

// Decodes a whole XML file as the XML reader does: by its byte-order mark; else by its declared
// encoding when that name is known; else as UTF-8 when it begins with "<" or is valid UTF-8;
// else in the ANSI code page. The mark is not part of the result.
std::u16string DecodeXmlFile(std::string_view bytes);
