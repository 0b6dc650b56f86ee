/*
 * Turns UTF-16 text into GB18030, GBK or Big5 bytes. Encode joins surrogate pairs, even across
 * pieces, and passes code points through Put to AppendLegacyCode, which tries the charset's tables
 * in turn and falls back to '?'. pendingHigh_ carries a high surrogate between calls, so Finish
 * must follow the last piece or that unit is lost.
 */
#include "text/LegacyEncoding.h"

#include <algorithm>

#include "text/LegacyTables.h"
#include "text/Utf.h"

namespace {

// Four-byte GB18030 codes count up from 81 30 81 30; the last byte runs fastest.
void AppendFourByteCode(std::uint32_t index, std::string& out) {
    // The bytes are digits of base 10, 126, 10 and the rest, taken from the last: index 10 gives
    // 81 30 82 30.
    const char b4 = static_cast<char>(0x30 + index % 10);
    index /= 10;
    const char b3 = static_cast<char>(0x81 + index % 126);
    index /= 126;
    const char b2 = static_cast<char>(0x30 + index % 10);
    const char b1 = static_cast<char>(0x81 + index / 10);
    out += b1;
    out += b2;
    out += b3;
    out += b4;
}

// Index of U+10000: 189000 is 15 * 10 * 126 * 10, which gives 90 30 81 30.
constexpr std::uint32_t kSupplementaryBase = 189000;

void AppendShortCode(std::uint16_t code, std::string& out) {
    // Codes below 0x100 take one byte, others two with the high one first.
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

bool AppendFromTable(const LegacyTable& table, char32_t cp, std::string& out) {
    // Two steps: U+4E2D looks up page 0x4E, then entry 0x2D in it. 0xFFFF marks a page without
    // codes, and 0 a character without one.
    const std::uint16_t page = table.pageOf[cp >> 8];
    if (page == 0xFFFF) return false;
    const std::uint16_t code = table.codes[page * 256u + (cp & 0xFF)];
    if (code == 0) return false;
    AppendShortCode(code, out);
    return true;
}

bool AppendSupplementary(const LegacyTable& table, char32_t cp, std::string& out) {
    const SupplementaryCode* end = table.supplementary + table.supplementaryCount;
    // The binary search needs the table sorted by code point.
    const SupplementaryCode* hit = std::lower_bound(
        table.supplementary, end, cp, [](const SupplementaryCode& s, char32_t c) { return s.codePoint < c; });
    if (hit == end || hit->codePoint != cp) return false;
    AppendShortCode(hit->code, out);
    return true;
}

bool AppendFromRuns(const LegacyTable& table, char32_t cp, std::string& out) {
    const FourByteRun* end = table.runs + table.runCount;
    const FourByteRun* run =
        std::upper_bound(table.runs, end, cp, [](char32_t c, const FourByteRun& r) { return c < r.first; });
    // The search gives the first run starting after cp, so only the run before it can hold cp.
    // Runs must be sorted by first.
    if (run == table.runs) return false;
    --run;
    if (cp > run->last) return false;
    AppendFourByteCode(run->firstIndex + (cp - run->first), out);
    return true;
}

}  // namespace

bool AppendLegacyCode(LegacyCharset charset, char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    const LegacyTable& table = LegacyTableOf(charset);
    if (cp < 0x10000) {
        if (!IsSurrogate(cp) && (AppendFromTable(table, cp, out) || AppendFromRuns(table, cp, out))) return true;
    } else if (AppendSupplementary(table, cp, out)) {
        return true;
    } else if (charset == LegacyCharset::Gb18030 && cp <= 0x10FFFF) {
        AppendFourByteCode(kSupplementaryBase + (cp - 0x10000), out);
        return true;
    }
    out += '?';
    return false;
}

void LegacyEncoder::Put(char32_t cp, std::string& out) {
    // A lone surrogate is no character: GB18030 says so with its replacement character.
    if (IsSurrogate(cp) && charset_ == LegacyCharset::Gb18030) cp = 0xFFFD;
    if (!AppendLegacyCode(charset_, cp, out)) ++replaced_;
}

void LegacyEncoder::Encode(std::u16string_view piece, std::string& out) {
    out.reserve(out.size() + piece.size() * 2);
    for (const char16_t unit : piece) {
        // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (pendingHigh_ != 0) {
            const char16_t high = pendingHigh_;
            pendingHigh_ = 0;
            if (IsLowSurrogate(unit)) {
                Put(0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(unit) - 0xDC00), out);
                continue;
            }
            // The partner did not come: the lone surrogate is written first, then the present unit
            // is handled as usual.
            Put(high, out);
        }
        if (IsHighSurrogate(unit)) {
            pendingHigh_ = unit;
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else {
            Put(unit, out);
        }
    }
}

void LegacyEncoder::Finish(std::string& out) {
    if (pendingHigh_ == 0) return;
    const char16_t high = pendingHigh_;
    // Cleared so that a second Finish writes nothing.
    pendingHigh_ = 0;
    Put(high, out);
}
