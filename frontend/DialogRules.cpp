/*
 * Proposes a conversion mode and a text path from plain values alone.
 */
#include "frontend/DialogRules.h"

#include "text/Ascii.h"

ConversionModeValue PreselectedMode(std::uint64_t bookBytes) {
    return bookBytes >= kSpeedFirstMinBytes ? SpeedFirst : AccuracyFirst;
}

// "A.EPUB" gives "A.txt"; "A.zip" gives "A.zip.txt".
std::u16string DeriveTargetPath(std::u16string_view source) {
    std::u16string target(source);
    if (EndsWithIgnoringAsciiCase(target, u".epub")) target.resize(target.size() - 5);
    return target + u".txt";
}
