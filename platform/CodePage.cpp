#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "text/Utf.h"
#include "text/Ascii.h"

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

const char* IconvNameOfCodePage(int codePage) {
    switch (codePage) {
        case 936: return "GB18030";
        case 950: return "BIG5";
        case 932: return "CP932";
        case 949: return "CP949";
        case 874: return "CP874";
        case 1250: return "CP1250";
        case 1251: return "CP1251";
        case 1252: return "CP1252";
        case 1253: return "CP1253";
        case 1254: return "CP1254";
        case 1255: return "CP1255";
        case 1256: return "CP1256";
        case 1257: return "CP1257";
        case 1258: return "CP1258";
        default: return "GB18030";
    }
}

class Iconv {
public:
    explicit Iconv(const char* from) : handle_(iconv_open("UTF-16LE", from)) {}
    ~Iconv() {
        if (ok()) iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    std::u16string Decode(std::string_view bytes) {
        std::u16string out;
        out.reserve(bytes.size());
        char16_t chunk[4096];
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* dst = reinterpret_cast<char*>(chunk);
            std::size_t dstLeft = sizeof chunk;
            std::size_t r = iconv(handle_, &in, &inLeft, &dst, &dstLeft);
            int err = errno;
            AppendUtf16Bytes(out, std::string_view(reinterpret_cast<const char*>(chunk), sizeof chunk - dstLeft),
                             ByteOrder::LittleEndian, OddFinalByte::Dropped);
            if (r != static_cast<std::size_t>(-1) || err == E2BIG) continue;
            // EILSEQ: one undecodable byte; EINVAL: a sequence cut off by the end of the input.
            out.push_back(u'\uFFFD');
            if (err == EINVAL) break;
            ++in, --inLeft;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t handle_;
};

}  // namespace

int AnsiCodePageForLocale(std::string_view locale) {
    std::string l = ToLowerAscii(locale);
    static constexpr std::pair<std::string_view, int> kPrefixes[] = {
        {"zh_tw", 950}, {"zh_hk", 950}, {"zh_mo", 950}, {"zh", 936}, {"ja", 932}, {"ko", 949}, {"th", 874},
        {"vi", 1258},   {"el", 1253},   {"tr", 1254},   {"he", 1255}, {"iw", 1255}, {"ar", 1256}, {"fa", 1256},
        {"ur", 1256},   {"lt", 1257},   {"lv", 1257},   {"et", 1257}, {"ru", 1251}, {"uk", 1251}, {"be", 1251},
        {"bg", 1251},   {"mk", 1251},   {"sr", 1251},   {"kk", 1251}, {"ky", 1251}, {"mn", 1251}, {"tt", 1251},
        {"cs", 1250},   {"sk", 1250},   {"pl", 1250},   {"hu", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250},
        {"bs", 1250},   {"sq", 1250},
    };
    for (auto [prefix, cp] : kPrefixes) {
        if (!StartsWith(l, prefix)) continue;
        // A two-letter language must be the whole language part ("ar" is not "arn").
        char next = l.size() > prefix.size() ? l[prefix.size()] : '\0';
        if (prefix.size() == 2 && next != '\0' && next != '_' && next != '.' && next != '@') continue;
        return cp;
    }
    if (l.empty() || l == "c" || l == "posix" || StartsWith(l, "c.")) return 936;
    // Other Latin-script languages, English included, use Western European.
    if (l.size() >= 2 && l[0] >= 'a' && l[0] <= 'z' && l[1] >= 'a' && l[1] <= 'z') return 1252;
    return 936;
}

int AnsiCodePage() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return AnsiCodePageForLocale(value);
    }
    return AnsiCodePageForLocale("");
}

std::u16string DecodeCodePage(std::string_view bytes, int codePage) {
    Iconv converter(IconvNameOfCodePage(codePage));
    if (!converter.ok()) return Utf8ToUtf16(bytes);
    return converter.Decode(bytes);
}

std::u16string DecodeAnsi(std::string_view bytes) { return DecodeCodePage(bytes, AnsiCodePage()); }

std::optional<std::u16string> DecodeNamedEncoding(std::string_view bytes, std::string_view name) {
    std::string n = ToLowerAscii(name);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.pop_back();
    if (n.empty()) return std::nullopt;
    if (n == "utf-8" || n == "utf8") return Utf8ToUtf16(bytes);
    if (n == "utf-16" || n == "utf-16le" || n == "unicode") return Utf16BytesToUnits(bytes, ByteOrder::LittleEndian);
    if (n == "utf-16be" || n == "unicodefffe") return Utf16BytesToUnits(bytes, ByteOrder::BigEndian);
    // GB2312 and GBK documents often use characters of the larger sets; GB18030 decodes all of them.
    if (n == "gbk" || n == "gb2312" || n == "gb_2312-80" || n == "x-gbk" || n == "cp936" || n == "windows-936" ||
        n == "euc-cn" || n == "gb18030")
        return DecodeCodePage(bytes, 936);
    if (n == "big5" || n == "cp950" || n == "x-x-big5") return DecodeCodePage(bytes, 950);
    if (n == "shift_jis" || n == "shift-jis" || n == "sjis" || n == "x-sjis" || n == "windows-31j" || n == "cp932")
        return DecodeCodePage(bytes, 932);
    if (n == "iso-8859-1" || n == "latin1" || n == "us-ascii" || n == "ascii") return DecodeCodePage(bytes, 1252);
    if (StartsWith(n, "windows-") && n.size() == 12) n = "cp" + n.substr(8);
    Iconv converter(n.c_str());
    if (!converter.ok()) return std::nullopt;
    return converter.Decode(bytes);
}
