// The bytes of each output form, and the same bytes from a text that arrives in pieces cut
// anywhere: between CR and LF, inside a surrogate pair, after a lone surrogate.

#include "assembly/TextEncoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

TEST(EncodeText, EveryFormExactly) {
    // "a", CR LF, U+4E2D, U+1F600 as a surrogate pair, a lone high surrogate, a lone CR.
    const std::u16string text = u"a\r\n\u4E2D\U0001F600\xD800\r";
    struct Case {
        OutputForm form;
        std::string bytes;
    };
    const Case cases[] = {
        {{TextEncoding::Utf16Le, LineEnding::CrLf},
         Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8, '\r', 0})},
        {{TextEncoding::Utf16Be, LineEnding::Lf},
         Bytes({0xFE, 0xFF, 0, 'a', 0, '\n', 0x4E, 0x2D, 0xD8, 0x3D, 0xDE, 0x00, 0xD8, 0x00, 0, '\r'})},
        {{TextEncoding::Utf8, LineEnding::Lf},
         Bytes({'a', '\n', 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80, 0xEF, 0xBF, 0xBD, '\r'})},
        {{TextEncoding::Utf8WithMark, LineEnding::CrLf},
         Bytes({0xEF, 0xBB, 0xBF, 'a', '\r', '\n', 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80, 0xEF, 0xBF, 0xBD, '\r'})},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeText(text, c.form), c.bytes) << int(c.form.encoding);
}

TEST(TextEncoder, PiecesCutAnywhereGiveTheBytesOfTheWhole) {
    // CR LF pairs, lone CRs (also doubled, and at the very end), pairs, lone surrogates of both kinds.
    const std::u16string text = u"a\r\n\r\r\nb\U0001F600\xD800x\xDC00\r\r\U0001F600\xD83D\r\n\u4E2D\r";
    const OutputForm forms[] = {
        {TextEncoding::Utf16Le, LineEnding::CrLf},    {TextEncoding::Utf16Le, LineEnding::Lf},
        {TextEncoding::Utf16Be, LineEnding::CrLf},    {TextEncoding::Utf16Be, LineEnding::Lf},
        {TextEncoding::Utf8, LineEnding::CrLf},       {TextEncoding::Utf8, LineEnding::Lf},
        {TextEncoding::Utf8WithMark, LineEnding::Lf},
    };
    for (const OutputForm& form : forms) {
        const std::string whole = EncodeText(text, form);
        TextEncoder counter(form);
        std::string ignored;
        counter.Encode(text, ignored);
        counter.Finish(ignored);
        // Every cut into three pieces (empty ones included).
        for (std::size_t i = 0; i <= text.size(); ++i) {
            for (std::size_t j = i; j <= text.size(); ++j) {
                TextEncoder encoder(form);
                std::string bytes(encoder.Mark());
                encoder.Encode(std::u16string_view(text).substr(0, i), bytes);
                encoder.Encode(std::u16string_view(text).substr(i, j - i), bytes);
                encoder.Encode(std::u16string_view(text).substr(j), bytes);
                encoder.Finish(bytes);
                ASSERT_EQ(bytes, whole) << int(form.encoding) << " cut at " << i << ", " << j;
                ASSERT_EQ(encoder.Characters(), counter.Characters())
                    << int(form.encoding) << " cut at " << i << ", " << j;
            }
        }
    }
    // 19 code points, a lone surrogate one each; with LF line ends the CRs of the 3 CR LF pairs go.
    TextEncoder crlf({}), lf({TextEncoding::Utf8, LineEnding::Lf});
    std::string ignored;
    crlf.Encode(text, ignored);
    lf.Encode(text, ignored);
    crlf.Finish(ignored);
    lf.Finish(ignored);
    EXPECT_EQ(crlf.Characters(), 19u);
    EXPECT_EQ(lf.Characters(), 16u);
}

TEST(TextEncoder, BlocksOfAnySizeGiveTheSameBytes) {
    std::u16string text;
    for (int i = 0; i < 5000; ++i) text += u"\u4E2D\U0001F600\r\n";
    for (const OutputForm& form : {OutputForm{}, OutputForm{TextEncoding::Utf8, LineEnding::Lf}}) {
        TextEncoder encoder(form);
        std::string bytes(encoder.Mark()), block;
        std::size_t largest = 0;
        encoder.EncodeInBlocks(text, block, 1000, [&](std::string& full) {
            largest = std::max(largest, full.size());
            bytes += full;
            full.clear();
        });
        bytes += block;
        encoder.Finish(bytes);
        EXPECT_EQ(bytes, EncodeText(text, form));
        EXPECT_LT(largest, 2000u) << "no more than a block and a slice at once";
    }
}

}  // namespace
