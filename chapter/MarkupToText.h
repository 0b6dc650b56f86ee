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
