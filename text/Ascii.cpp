/*
 * Lowers, compares and searches text one code unit at a time through the header's single-unit
 * ToLowerAscii, so UTF-8 bytes and UTF-16 units beyond ASCII must match exactly. The narrow and
 * wide overloads share the templates below.
 */
#include "text/Ascii.h"

namespace {

template <class C>
std::basic_string<C> LowerCopy(std::basic_string_view<C> text) {
    std::basic_string<C> out(text);
    for (C& c : out) c = ToLowerAscii(c);
    return out;
}

template <class C>
bool EqualIgnoringCase(std::basic_string_view<C> a, std::basic_string_view<C> b) {
    // Equal lengths also keep b[i] in range in the loop.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

}  // namespace

std::string ToLowerAscii(std::string_view text) { return LowerCopy(text); }
std::u16string ToLowerAscii(std::u16string_view text) { return LowerCopy(text); }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) { return EqualIgnoringCase(a, b); }
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) { return EqualIgnoringCase(a, b); }

bool EndsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view ending) {
    // The length test comes first, as the subtraction would wrap for a text shorter than its
    // ending.
    return text.size() >= ending.size() && EqualIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

// Only the haystack is lowered: "body" is found in "<BODY>" at 1, but a needle "BODY" would never
// match.
std::size_t FindIgnoringAsciiCase(std::string_view haystack, std::string_view lowerNeedle, std::size_t from) {
    if (lowerNeedle.size() > haystack.size()) return std::string_view::npos;
    for (std::size_t i = from; i + lowerNeedle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < lowerNeedle.size() && ToLowerAscii(haystack[i + k]) == lowerNeedle[k]) ++k;
        if (k == lowerNeedle.size()) return i;
    }
    return std::string_view::npos;
}
