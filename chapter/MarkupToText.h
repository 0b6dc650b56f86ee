#pragma once
// Chapter markup (XHTML or HTML, already decoded to UTF-16) to plain text with CR LF line breaks.

#include <string>
#include <string_view>

#include "chapter/ConversionMode.h"

// SpeedFirst: the scanner alone. AccuracyFirst: the HTML engine, and the scanner whenever the
// engine gives no text.
std::u16string MarkupToText(std::u16string_view markup, ConversionModeValue mode);

// The program's own scanner: one pass, linear in the input, no tree.
std::u16string MarkupToTextFast(std::u16string_view markup);

// The same for markup held as strictly valid UTF-8 (IsStrictUtf8) without NUL: the text that
// MarkupToTextFast gives for its UTF-16 form, without a UTF-16 copy of a chapter in memory.
std::u16string MarkupToTextFastUtf8(std::string_view markup);
