/*
 * Maps locale names to Windows code pages and decodes bytes by encoding name. DecodeAnsi joins
 * AnsiCodePage to DecodeCodePage. DecodeNamedEncoding settles the UTF-8 and UTF-16 names itself
 * and passes other names on to DecodeLegacyNamedEncoding.
 */
#include "platform/CodePage.h"

#include <utility>

#include "text/Ascii.h"
#include "text/Utf.h"

// The parts of the code page services that are the same on every system.

namespace {}  // namespace

int AnsiCodePageForLocale(std::string_view locale) {
    std::string l = ToLowerAscii(locale);
    // The first match wins, so the longer Chinese prefixes must stand before "zh": "zh_TW.UTF-8"
    // gives 950, while "zh_CN" gets as far as "zh" and 936.
    static constexpr std::pair<std::string_view, int> kPrefixes[] = {
        {"zh_tw", 950}, {"zh_hk", 950}, {"zh_mo", 950}, {"zh", 936},  {"ja", 932},  {"ko", 949},  {"th", 874},
        {"vi", 1258},   {"el", 1253},   {"tr", 1254},   {"he", 1255}, {"iw", 1255}, {"ar", 1256}, {"fa", 1256},
        {"ur", 1256},   {"lt", 1257},   {"lv", 1257},   {"et", 1257}, {"ru", 1251}, {"uk", 1251}, {"be", 1251},
        {"bg", 1251},   {"mk", 1251},   {"sr", 1251},   {"kk", 1251}, {"ky", 1251}, {"mn", 1251}, {"tt", 1251},
        {"cs", 1250},   {"sk", 1250},   {"pl", 1250},   {"hu", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250},
        {"bs", 1250},   {"sq", 1250},
    };
    for (auto [prefix, cp] : kPrefixes) {
        if (!l.starts_with(prefix)) continue;
        // A two-letter language must be the whole language part ("ar" is not "arn").
        char next = l.size() > prefix.size() ? l[prefix.size()] : '\0';
        if (prefix.size() == 2 && next != '\0' && next != '_' && next != '.' && next != '@') continue;
        return cp;
    }
    // This must come before the two-letter test, which "posix" would pass and so get 1252.
    if (l.empty() || l == "c" || l == "posix" || l.starts_with("c.")) return 936;
    // Other Latin-script languages, English included, use Western European.
    if (l.size() >= 2 && l[0] >= 'a' && l[0] <= 'z' && l[1] >= 'a' && l[1] <= 'z') return 1252;
    return 936;
}

std::u16string DecodeAnsi(std::string_view bytes) { return DecodeCodePage(bytes, AnsiCodePage()); }

std::optional<std::u16string> DecodeNamedEncoding(std::string_view bytes, std::string_view name) {
    std::string n = ToLowerAscii(name);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.pop_back();
    // A name of nothing but blanks counts as unknown.
    if (n.empty()) return std::nullopt;
    if (n == "utf-8" || n == "utf8") return Utf8ToUtf16(bytes);
    if (n == "utf-16" || n == "utf-16le" || n == "unicode") return Utf16BytesToUnits(bytes, ByteOrder::LittleEndian);
    if (n == "utf-16be" || n == "unicodefffe") return Utf16BytesToUnits(bytes, ByteOrder::BigEndian);
    // The name goes on in lower case and without trailing blanks, as DecodeLegacyNamedEncoding
    // requires.
    return DecodeLegacyNamedEncoding(bytes, std::move(n));
}
