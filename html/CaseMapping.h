#pragma once
// Upper and lower case for text-transform: the C library's simple one-to-one mappings of the
// characters of the Basic Multilingual Plane.

#include <cstdint>
#include <locale>
#include <string>
#include <string_view>

// MathAuto is what MathML gives an identifier: a single letter in mathematical italic; it is no
// case mapping, and Transform leaves text under it as it is.
enum class TextTransform : std::uint8_t { None, Uppercase, Lowercase, Capitalize, MathAuto };

class CaseMapping {
public:
    CaseMapping();  // loads the Unicode tables; ASCII alone where they are missing

    // The text as the transform shows it. before is the character laid out just ahead of it,
    // which tells whether the text starts a word.
    std::u16string Transform(std::u16string_view text, TextTransform transform, char16_t before) const;

private:
    char16_t Upper(char16_t c) const;
    char16_t Lower(char16_t c) const;
    bool IsLetterOrDigit(char16_t c) const;

    std::locale locale_;
    const std::ctype<wchar_t>* ctype_;
};
