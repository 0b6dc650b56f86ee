#pragma once
// Conversions between UTF-8 bytes and the UTF-16 strings that the core works in.

#include <cstdint>
#include <string>
#include <string_view>

// A UTF-16 surrogate, high or low: half of a pair, never a character of its own.
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes a code point as one UTF-16 unit or a surrogate pair at to; the position after them.
inline char16_t* WriteUtf16(char16_t* to, char32_t cp) {
    if (cp < 0x10000) {
        *to++ = static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        *to++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *to++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    return to;
}

inline void AppendCodePoint(std::u16string& out, char32_t cp) {
    char16_t units[2];
    out.append(units, WriteUtf16(units, cp));
}

// Decodes UTF-8; malformed input (bad structure, overlong form, surrogate, > U+10FFFF) becomes
// one U+FFFD for each maximal subpart, as Unicode recommends, and decoding goes on.
std::u16string Utf8ToUtf16(std::string_view bytes);

// The same, appended to out (whose earlier content stays).
void AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out);

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The code points of text: a surrogate pair counts once, and so does a lone surrogate. afterHigh
// carries a high surrogate at the end of one piece of a longer text over to the next.
std::uint64_t CountCodePoints(std::u16string_view text, bool& afterHigh);

enum class ByteOrder { LittleEndian, BigEndian };

// What becomes of a last byte that has no partner: left out (as the Windows decoders do), or
// completed with a zero byte into one more unit (as the chapter reader has always kept it).
enum class OddFinalByte { Dropped, PaddedWithZero };

// Bytes taken two at a time as UTF-16 units in the given order, appended to out.
void AppendUtf16Bytes(std::u16string& out, std::string_view bytes, ByteOrder order, OddFinalByte odd);

std::u16string Utf16BytesToUnits(std::string_view bytes, ByteOrder order, OddFinalByte odd = OddFinalByte::Dropped);

// True when the bytes are strictly valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsStrictUtf8(std::string_view bytes);
