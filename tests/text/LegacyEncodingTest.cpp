#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "text/LegacyEncoding.h"

namespace {

struct Charset {
    LegacyCharset charset;
    const char* iconvName;
    char32_t last;  // the last code point the charset can hold
};
constexpr Charset kCharsets[] = {{LegacyCharset::Gb18030, "GB18030", 0x10FFFF},
                                 {LegacyCharset::Gbk, "GBK", 0xFFFF},
                                 {LegacyCharset::Big5, "BIG5", 0xFFFF}};

#ifndef _WIN32
// One iconv descriptor, closed on every way out.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // The whole input converted, or false.
    bool Convert(std::string in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* from = in.data();
        std::size_t fromLeft = in.size();
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        if (iconv(cd_, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return false;
        out.assign(buffer, to);
        return true;
    }

private:
    iconv_t cd_;
};

std::string Utf32(char32_t cp) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((cp >> (8 * i)) & 0xFF);
    return bytes;
}
#endif

constexpr bool IsPrivateUse(char32_t cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

// Every code point against the system's iconv: where iconv has a code, ours is the same and
// decodes back to the code point; where it has none, GBK and Big5 give '?' and say so. GB18030
// holds every character: the few private-use code points that this iconv refuses (their old
// two-byte codes now belong to real characters) still get a code.
TEST(LegacyEncoding, EveryCodePointAgreesWithIconv) {
#ifdef _WIN32
    GTEST_SKIP() << "no iconv on Windows; the corpus check compares the Windows bytes with Linux's";
#else
    for (const Charset& c : kCharsets) {
        Iconv encode(c.iconvName, "UTF-32LE"), decode("UTF-32LE", c.iconvName);
        ASSERT_TRUE(encode.Valid() && decode.Valid()) << c.iconvName;
        int onlyOurs = 0;
        for (char32_t cp = 0; cp <= c.last; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            std::string ours, theirs, back;
            const bool held = AppendLegacyCode(c.charset, cp, ours);
            if (encode.Convert(Utf32(cp), theirs)) {
                ASSERT_TRUE(held && ours == theirs) << c.iconvName << " U+" << std::hex << unsigned(cp);
                ASSERT_TRUE(decode.Convert(ours, back) && back == Utf32(cp)) << std::hex << unsigned(cp);
            } else if (c.charset == LegacyCharset::Gb18030) {
                ASSERT_TRUE(held && IsPrivateUse(cp)) << "U+" << std::hex << unsigned(cp);
                ++onlyOurs;
            } else {
                ASSERT_FALSE(held) << c.iconvName << " U+" << std::hex << unsigned(cp);
                ASSERT_EQ(ours, "?");
            }
        }
        EXPECT_LE(onlyOurs, 24) << c.iconvName;
    }
#endif
}

TEST(LegacyEncoding, PiecesGiveTheBytesOfTheWholeAndCountWhatIsReplaced) {
    const std::u16string text = u"ab\u4E2D\u6587\U00020087\U0001F600\u00E9" + std::u16string(1, char16_t(0xD800)) +
                                u"x" + std::u16string(1, char16_t(0xDC00));
    struct Case {
        LegacyCharset charset;
        std::string bytes;
        std::uint64_t replaced;
    };
    const Case cases[] = {
        // U+20087 has a two-byte code; the emoji its four-byte one by formula; lone surrogates U+FFFD.
        {LegacyCharset::Gb18030, "ab\xD6\xD0\xCE\xC4\xFE\x51\x94\x39\xFC\x36\xA8\xA6\x84\x31\xA4\x37x\x84\x31\xA4\x37",
         0},
        {LegacyCharset::Gbk, "ab\xD6\xD0\xCE\xC4??\xA8\xA6?x?", 4},
        {LegacyCharset::Big5, "ab\xA4\xA4\xA4\xE5???\?x?", 5},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            LegacyEncoder encoder(c.charset);
            std::string bytes;
            encoder.Encode(std::u16string_view(text).substr(0, cut), bytes);
            encoder.Encode(std::u16string_view(text).substr(cut), bytes);
            encoder.Finish(bytes);
            EXPECT_EQ(bytes, c.bytes) << int(c.charset) << " cut at " << cut;
            EXPECT_EQ(encoder.Replaced(), c.replaced) << int(c.charset);
        }
    }
    // A high surrogate at the very end is written when the text ends, not lost.
    LegacyEncoder encoder(LegacyCharset::Gbk);
    std::string bytes;
    encoder.Encode(u"a" + std::u16string(1, char16_t(0xD83D)), bytes);
    EXPECT_EQ(bytes, "a");
    encoder.Finish(bytes);
    EXPECT_EQ(bytes, "a?");
    EXPECT_EQ(encoder.Replaced(), 1u);
}

}  // namespace
