/*
 * Finds the locale's code page from the environment and decodes legacy encodings with iconv.
 * DecodeLegacyNamedEncoding sends common aliases through DecodeCodePage and tries other names on
 * iconv directly. Both open an Iconv for the one call, check ok() and then run Decode, so no
 * converter state passes from one text to the next.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

// A number without a case of its own is read as GB18030, just as 936 is.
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
    // Naming the byte order keeps iconv from writing a byte order mark and lets the output be read
    // as little-endian on any machine.
    explicit Iconv(const char* from) : handle_(iconv_open("UTF-16LE", from)) {}
    ~Iconv() {
        if (ok()) iconv_close(handle_);
    }
    // A copy would close the same handle a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Call only when ok() is true. Bad input never stops the decoding early, except for a sequence
    // cut off at the end, which becomes one U+FFFD.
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
            // Saved at once, because the append below may allocate and change errno.
            int err = errno;
            AppendUtf16Bytes(out, std::string_view(reinterpret_cast<const char*>(chunk), sizeof chunk - dstLeft),
                             ByteOrder::LittleEndian, OddFinalByte::Dropped);
            // E2BIG only means that chunk is full; in and inLeft have already moved on, so the
            // next round continues from there.
            if (r != static_cast<std::size_t>(-1) || err == E2BIG) continue;
            // EILSEQ: one undecodable byte; EINVAL: a sequence cut off by the end of the input.
            Flush(out);
            out.push_back(u'\uFFFD');
            if (err == EINVAL) break;
            // Only one byte is passed over, so the byte after it can still begin a character.
            ++in, --inLeft;
        }
        // Without this a character held back at the end of the text would be lost.
        Flush(out);
        return out;
    }

private:
    // Some converters (windows-1255, windows-1258) hold a character back in case a combining mark
    // follows; this writes it out and returns the converter to its initial state.
    void Flush(std::u16string& out) {
        char16_t chunk[16];
        char* dst = reinterpret_cast<char*>(chunk);
        std::size_t dstLeft = sizeof chunk;
        // A null input asks iconv for what it still holds and resets its state.
        iconv(handle_, nullptr, nullptr, &dst, &dstLeft);
        AppendUtf16Bytes(out, std::string_view(reinterpret_cast<const char*>(chunk), sizeof chunk - dstLeft),
                         ByteOrder::LittleEndian, OddFinalByte::Dropped);
    }

    iconv_t handle_;
};

}  // namespace

int AnsiCodePage() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value && *value) return AnsiCodePageForLocale(value);
    }
    return AnsiCodePageForLocale("");
}

std::u16string DecodeCodePage(std::string_view bytes, int codePage) {
    Iconv converter(IconvNameOfCodePage(codePage));
    // If iconv lacks the converter, the bytes are read as UTF-8 rather than given up.
    if (!converter.ok()) return Utf8ToUtf16(bytes);
    return converter.Decode(bytes);
}

std::optional<std::u16string> DecodeLegacyNamedEncoding(std::string_view bytes, std::string n) {
    // GB2312 and GBK documents often use characters of the larger sets; GB18030 decodes all of them.
    if (n == "gbk" || n == "gb2312" || n == "gb_2312-80" || n == "x-gbk" || n == "cp936" || n == "windows-936" ||
        n == "euc-cn" || n == "gb18030")
        return DecodeCodePage(bytes, 936);
    if (n == "big5" || n == "cp950" || n == "x-x-big5") return DecodeCodePage(bytes, 950);
    if (n == "shift_jis" || n == "shift-jis" || n == "sjis" || n == "x-sjis" || n == "windows-31j" || n == "cp932")
        return DecodeCodePage(bytes, 932);
    // Windows-1252 agrees with Latin-1 except at 0x80 to 0x9F, where it has printable characters
    // in place of controls.
    if (n == "iso-8859-1" || n == "latin1" || n == "us-ascii" || n == "ascii") return DecodeCodePage(bytes, 1252);
    // Twelve characters means a four-digit number: "windows-1251" becomes "cp1251".
    if (n.starts_with("windows-") && n.size() == 12) n = "cp" + n.substr(8);
    Iconv converter(n.c_str());
    if (!converter.ok()) return std::nullopt;
    return converter.Decode(bytes);
}
