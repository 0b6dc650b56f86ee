#include "platform/CodePage.h"

#include <windows.h>

#include <utility>

#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

// GBK is a subset of GB18030, which also decodes the four-byte sequences that books use.
constexpr UINT kGb18030 = 54936;

// Where GB18030 is missing (Wine has none), GBK itself.
UINT SystemCodePage(int codePage) {
    if (codePage == 936 && IsValidCodePage(kGb18030)) return kGb18030;
    return static_cast<UINT>(codePage);
}

// Decodes one stretch; false when some sequence in it does not decode.
bool DecodeStrict(std::string_view bytes, UINT codePage, std::u16string& out) {
    if (bytes.empty()) return true;
    int length = static_cast<int>(bytes.size());
    int needed = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return false;
    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(needed));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length,
                        reinterpret_cast<wchar_t*>(out.data() + start), needed);
    return true;
}

// Past a sequence that does not decode: the shortest stretch from each position that decodes is
// taken, and a byte that starts none becomes U+FFFD.
void DecodeLenient(std::string_view bytes, UINT codePage, std::u16string& out) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        bool decoded = false;
        for (std::size_t length = 1; length <= 4 && i + length <= bytes.size() && !decoded; ++length)
            decoded = DecodeStrict(bytes.substr(i, length), codePage, out) && (i += length, true);
        if (!decoded) {
            out.push_back(u'\uFFFD');
            ++i;
        }
    }
}

// Code pages by the names that documents give their encodings.
constexpr std::pair<std::string_view, int> kNamedCodePages[] = {
    {"gbk", 936},          {"gb2312", 936},         {"gb_2312-80", 936},    {"x-gbk", 936},
    {"cp936", 936},        {"windows-936", 936},    {"euc-cn", 936},        {"gb18030", 936},
    {"big5", 950},         {"cp950", 950},          {"x-x-big5", 950},      {"big5-hkscs", 950},
    {"shift_jis", 932},    {"shift-jis", 932},      {"sjis", 932},          {"x-sjis", 932},
    {"windows-31j", 932},  {"cp932", 932},          {"euc-jp", 20932},      {"iso-2022-jp", 50220},
    {"euc-kr", 949},       {"ks_c_5601-1987", 949}, {"cp949", 949},         {"windows-949", 949},
    {"iso-8859-1", 1252},  {"latin1", 1252},        {"us-ascii", 1252},     {"ascii", 1252},
    {"tis-620", 874},      {"windows-874", 874},    {"cp874", 874},         {"koi8-r", 20866},
    {"koi8-u", 21866},     {"iso-8859-2", 28592},   {"iso-8859-3", 28593},  {"iso-8859-4", 28594},
    {"iso-8859-5", 28595}, {"iso-8859-6", 28596},   {"iso-8859-7", 28597},  {"iso-8859-8", 28598},
    {"iso-8859-9", 28599}, {"iso-8859-13", 28603},  {"iso-8859-15", 28605}, {"ibm866", 866},
    {"cp866", 866},        {"macintosh", 10000},    {"hz-gb-2312", 52936},
};

int CodePageOfName(const std::string& name) {
    for (auto [known, codePage] : kNamedCodePages)
        if (name == known) return codePage;
    // "windows-1250" ... "windows-1258" and "cp1250" ... "cp1258".
    for (std::string_view prefix : {std::string_view("windows-"), std::string_view("cp")}) {
        if (name.size() != prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
        int number = 0;
        for (char c : name.substr(prefix.size())) number = IsAsciiDigit(c) ? number * 10 + (c - '0') : -1000000;
        if (number >= 1250 && number <= 1258) return number;
    }
    return 0;
}

}  // namespace

int AnsiCodePage() { return static_cast<int>(GetACP()); }

std::u16string DecodeCodePage(std::string_view bytes, int codePage) {
    UINT system = SystemCodePage(codePage);
    if (!IsValidCodePage(system)) system = CP_ACP;
    std::u16string out;
    // MultiByteToWideChar counts in int: long input goes in stretches cut after a line break,
    // where no multi-byte sequence of these code pages can be cut in two.
    constexpr std::size_t kStretch = 1u << 28;
    while (!bytes.empty()) {
        std::size_t take = bytes.size();
        if (take > kStretch) {
            std::size_t cut = bytes.rfind('\n', kStretch);
            take = cut == std::string_view::npos || cut == 0 ? kStretch : cut + 1;
        }
        std::string_view stretch = bytes.substr(0, take);
        std::size_t mark = out.size();
        if (!DecodeStrict(stretch, system, out)) {
            out.resize(mark);
            DecodeLenient(stretch, system, out);
        }
        bytes.remove_prefix(take);
    }
    return out;
}

std::optional<std::u16string> DecodeLegacyNamedEncoding(std::string_view bytes, std::string n) {
    int codePage = CodePageOfName(n);
    if (codePage == 0 || !IsValidCodePage(SystemCodePage(codePage))) return std::nullopt;
    return DecodeCodePage(bytes, codePage);
}
