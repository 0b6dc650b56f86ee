#include "text/Utf.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t LoadWord(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool IsSurrogatePair(std::u16string_view text, std::size_t i) {
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
}

// Length of the valid UTF-8 sequence at bytes[i] and its code point; 0 when it is malformed.
std::size_t DecodeOne(std::string_view bytes, std::size_t i, char32_t& cp) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > bytes.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || IsSurrogate(cp)) return 0;
    return len;
}

// How many bytes of the malformed sequence at bytes[i] one U+FFFD stands for: its maximal
// subpart, the longest start of a well-formed sequence found there, or the one byte when no
// well-formed sequence starts with it. Readers and browsers replace the same way, so C0 80 gives
// two U+FFFD and E1 80 followed by ASCII gives one.
std::size_t MalformedSpan(std::string_view bytes, std::size_t i) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t len;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range; later bytes are 80..BF
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
    else if (b0 == 0xE0) len = 3, low = 0xA0;
    else if (b0 == 0xED) len = 3, high = 0x9F;
    else if (b0 >= 0xE1 && b0 <= 0xEF) len = 3;
    else if (b0 == 0xF0) len = 4, low = 0x90;
    else if (b0 == 0xF4) len = 4, high = 0x8F;
    else if (b0 >= 0xF1 && b0 <= 0xF3) len = 4;
    else return 1;
    std::size_t n = 1;
    for (; n < len && i + n < bytes.size(); ++n) {
        auto b = static_cast<unsigned char>(bytes[i + n]);
        if (b < (n == 1 ? low : 0x80) || b > (n == 1 ? high : 0xBF)) break;
    }
    return n;
}

constexpr std::size_t kBlockUnits = 4096;

// Decodes from bytes[i] on into block until the input ends or the block has no room for another
// step (a step makes at most eight units); gives the number of units made and moves i past the
// bytes they came from.
std::size_t DecodeBlock(std::string_view bytes, std::size_t& i, char16_t (&block)[kBlockUnits]) {
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    char16_t* to = block;
    char16_t* const last = block + kBlockUnits - 8;
    while (i < n && to <= last) {
        // Markup is mostly ASCII: eight bytes at a time while none has its high bit set.
        while (i + 8 <= n && to <= last && (LoadWord(from + i) & kHighBits) == 0) {
            for (std::size_t k = 0; k < 8; ++k) to[k] = from[i + k];
            to += 8;
            i += 8;
        }
        // Runs of well-formed three-byte sequences (CJK text).
        while (n - i >= 3 && to <= last && (from[i] & 0xF0) == 0xE0 && (from[i + 1] & 0xC0) == 0x80 &&
               (from[i + 2] & 0xC0) == 0x80) {
            char16_t unit =
                static_cast<char16_t>(((from[i] & 0x0F) << 12) | ((from[i + 1] & 0x3F) << 6) | (from[i + 2] & 0x3F));
            if (unit < 0x800 || IsSurrogate(unit)) break;
            *to++ = unit;
            i += 3;
        }
        if (i >= n || to > last) break;
        unsigned char b0 = from[i];
        if (b0 < 0x80) {
            *to++ = b0;
            ++i;
            continue;
        }
        // A well-formed two-byte sequence straight away; anything else the general way.
        if (b0 >= 0xC2 && b0 <= 0xDF && n - i >= 2 && (from[i + 1] & 0xC0) == 0x80) {
            *to++ = static_cast<char16_t>(((b0 & 0x1F) << 6) | (from[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        char32_t cp;
        std::size_t len = DecodeOne(bytes, i, cp);
        if (len == 0) {
            *to++ = u'\uFFFD';
            i += MalformedSpan(bytes, i);
        } else {
            to = WriteUtf16(to, cp);
            i += len;
        }
    }
    return static_cast<std::size_t>(to - block);
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    AppendUtf8AsUtf16(bytes, out);
    return out;
}

void AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out) {
    // The units are made in a small block and appended, so that the text touches memory only for
    // what it holds; the room reserved for the worst case (a unit per byte) stays untouched.
    out.reserve(out.size() + bytes.size());
    char16_t block[kBlockUnits];
    std::size_t i = 0;
    while (i < bytes.size()) out.append(block, DecodeBlock(bytes, i, block));
}

namespace {

// The UTF-8 size of text: one byte a unit, one more from U+0080 and another from U+0800 on; a
// surrogate pair makes four bytes, not six, and a lone surrogate the three of U+FFFD.
std::size_t Utf8Size(std::u16string_view text) {
    std::size_t size = text.size(), highSurrogates = 0;
    for (char16_t c : text) {
        size += (c >= 0x80) + (c >= 0x800);
        highSurrogates += (c & 0xFC00) == 0xD800;
    }
    if (highSurrogates > 0)
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (IsSurrogatePair(text, i)) size -= 2, ++i;
    return size;
}

}  // namespace

std::uint64_t CountCodePoints(std::u16string_view text, bool& afterHigh) {
    std::uint64_t count = 0;
    for (char16_t c : text) {
        const bool second = afterHigh && IsLowSurrogate(c);
        if (!second) ++count;
        afterHigh = !second && IsHighSurrogate(c);
    }
    return count;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    // Sized exactly first, so that the encoding below writes without checks.
    std::string out(Utf8Size(text), '\0');
    char* to = out.data();
    const char16_t* from = text.data();
    const char16_t* const end = from + text.size();
    while (from < end) {
        // Markup is mostly ASCII: four units at a time while none is beyond it.
        while (end - from >= 4) {
            std::uint64_t word;
            std::memcpy(&word, from, sizeof word);
            if (word & 0xFF80FF80FF80FF80ULL) break;
            to[0] = static_cast<char>(from[0]);
            to[1] = static_cast<char>(from[1]);
            to[2] = static_cast<char>(from[2]);
            to[3] = static_cast<char>(from[3]);
            to += 4;
            from += 4;
        }
        // Runs of units of three bytes each (CJK text).
        while (from < end && *from >= 0x800 && !IsSurrogate(*from)) {
            char16_t c = *from++;
            to[0] = static_cast<char>(0xE0 | (c >> 12));
            to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            to[2] = static_cast<char>(0x80 | (c & 0x3F));
            to += 3;
        }
        if (from == end) break;
        char32_t cp = *from++;
        if (cp < 0x80) {
            *to++ = static_cast<char>(cp);
            continue;
        }
        if (IsHighSurrogate(cp) && from < end && IsLowSurrogate(*from)) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*from++ - 0xDC00);
        } else if (IsSurrogate(cp)) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x800) {
            *to++ = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (cp >> 12));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (cp >> 18));
            *to++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *to++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

namespace {

// A three-byte sequence that can be neither overlong nor a surrogate (most CJK text) at b, with
// `left` bytes from b to the end.
bool IsPlainThreeByteSequence(const unsigned char* b, std::size_t left) {
    return left >= 3 && b[0] >= 0xE1 && b[0] <= 0xEF && b[0] != 0xED && (b[1] & 0xC0) == 0x80 && (b[2] & 0xC0) == 0x80;
}

}  // namespace

bool IsStrictUtf8(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // ASCII eight bytes at a time, and one at a time the three-byte sequences that can be
        // neither overlong nor surrogates (most CJK text); anything else is decoded.
        if (n - i >= 8 && (LoadWord(b + i) & kHighBits) == 0) {
            i += 8;
            continue;
        }
        unsigned char lead = b[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // A run of them is taken in one go: between two CJK characters there is nothing else to test.
        if (IsPlainThreeByteSequence(b + i, n - i)) {
            do i += 3;
            while (IsPlainThreeByteSequence(b + i, n - i));
            continue;
        }
        char32_t cp;
        std::size_t len = DecodeOne(bytes, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

void AppendUtf16Bytes(std::u16string& out, std::string_view bytes, ByteOrder order, OddFinalByte odd) {
    bool big = order == ByteOrder::BigEndian;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(big ? (a << 8) | b : a | (b << 8)));
    }
    if (i < bytes.size() && odd == OddFinalByte::PaddedWithZero) {
        auto a = static_cast<unsigned char>(bytes[i]);
        out.push_back(static_cast<char16_t>(big ? a << 8 : a));
    }
}

std::u16string Utf16BytesToUnits(std::string_view bytes, ByteOrder order, OddFinalByte odd) {
    std::u16string out;
    out.reserve((bytes.size() + 1) / 2);
    AppendUtf16Bytes(out, bytes, order, odd);
    return out;
}
