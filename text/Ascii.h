#pragma once
// ASCII letter case, digits and hexadecimal digits, for names that markup, file systems and
// encodings compare "ignoring ASCII case". Works on char (UTF-8 bytes) and char16_t alike;
// nothing outside A to Z ever changes.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

template <class C>
concept CodeUnit = std::is_same_v<C, char> || std::is_same_v<C, char16_t> || std::is_same_v<C, char32_t>;

template <CodeUnit C>
constexpr C ToLowerAscii(C c) {
    return c >= C('A') && c <= C('Z') ? static_cast<C>(c + ('a' - 'A')) : c;
}

template <CodeUnit C>
constexpr bool IsAsciiAlpha(C c) {
    return (c >= C('a') && c <= C('z')) || (c >= C('A') && c <= C('Z'));
}

template <CodeUnit C>
constexpr bool IsAsciiDigit(C c) {
    return c >= C('0') && c <= C('9');
}

// The white space of XML: space, tab, CR and LF.
template <CodeUnit C>
constexpr bool IsXmlSpace(C c) {
    return c == C(' ') || c == C('\t') || c == C('\r') || c == C('\n');
}

// The white space of HTML and CSS: space, tab, LF, FF and CR.
template <CodeUnit C>
constexpr bool IsHtmlSpace(C c) {
    return c == C(' ') || c == C('\t') || c == C('\n') || c == C('\f') || c == C('\r');
}

// The value of a hexadecimal digit, or -1.
template <CodeUnit C>
constexpr int HexValue(C c) {
    if (c >= C('0') && c <= C('9')) return static_cast<int>(c - C('0'));
    if (c >= C('a') && c <= C('f')) return static_cast<int>(c - C('a')) + 10;
    if (c >= C('A') && c <= C('F')) return static_cast<int>(c - C('A')) + 10;
    return -1;
}

std::string ToLowerAscii(std::string_view text);
std::u16string ToLowerAscii(std::u16string_view text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool EndsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view ending);

// Where needle (written in lower case) first stands in haystack at or after from, ignoring the
// case of haystack's letters; npos when nowhere.
std::size_t FindIgnoringAsciiCase(std::string_view haystack, std::string_view lowerNeedle, std::size_t from = 0);
