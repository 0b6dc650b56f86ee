#pragma once
// The generated encoder tables of the legacy Chinese encodings (text/make-legacy-tables.py).
// Internal to the encoder: callers use text/LegacyEncoding.h.

#include <cstdint>

#include "text/LegacyEncoding.h"

// BMP code points first..last take the four-byte GB18030 codes from firstIndex upwards.
struct FourByteRun {
    std::uint16_t first;
    std::uint16_t last;
    std::uint32_t firstIndex;
};

// A character past U+FFFF with a two-byte code.
struct SupplementaryCode {
    std::uint32_t codePoint;
    std::uint16_t code;
};

struct LegacyTable {
    const std::uint16_t* pageOf;  // 256 entries: the page of a code point's high byte, 0xFFFF none
    const std::uint16_t* codes;   // 256 per page: a one-byte code (< 0x100) or lead << 8 | trail; 0 none
    const FourByteRun* runs;      // sorted by code point
    std::uint32_t runCount;
    const SupplementaryCode* supplementary;  // sorted by code point
    std::uint32_t supplementaryCount;
};

const LegacyTable& LegacyTableOf(LegacyCharset charset);
