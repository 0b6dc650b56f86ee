#include "chapter/ChapterFileToText.h"

#include <gtest/gtest.h>

#include "chapter/MarkupToText.h"
#include "chapter/ReadChapterText.h"
#include "support/TestFiles.h"

using namespace std::string_literals;

namespace {

// The one-step conversion holds the markup differently by encoding and reads the file again where
// the engine needs it; in every case it must give what reading and converting give.
TEST(ChapterFileToText, GivesWhatReadingAndConvertingGive) {
    ScopedEnv locale("LC_ALL", "zh_CN.GBK");
    const std::string xhtml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
        "<title>T</title></head><body><p>中文 &amp; caf\xC3\xA9</p><p>\xF0\x9F\x98\x80 &#x1F600;</p></body></html>";
    const std::string cases[] = {
        ""s,
        "<p>plain &amp; ascii</p><br>x"s,
        xhtml,
        "\xEF\xBB\xBF" + xhtml,
        "\xEF\xBB\xBF\xEF\xBB\xBF" + xhtml,                    // a second mark inside the text
        "<html><body><p>中文<p>unclosed &nbsp; HTML<br>end"s,  // not XML: the engine reads it again
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><img src=\"a.png\"/></body></html>"s,  // no body text
        "<p>\xE4\xB8\xAD\0\xE6\x96\x87</p>"s,                                                      // a NUL
        "<p>\xC0\x80 caf\xC3\xA9</p>"s,                                      // UTF-8 structure, not a character
        "\xFF\xFE<\0p\0>\0a\0<\0/\0p\0>\0"s,                                 // UTF-16
        "<?xml version=\"1.0\" encoding=\"GBK\"?><p>\xD6\xD0\xCE\xC4</p>"s,  // a declared legacy encoding
        "\x89PNG\r\n\x1A\n\xE4\xB8\xAD"s,                                    // a picture
    };
    TempFolder temp;
    const std::u16string path = U16(temp / "ch.xhtml");
    for (const std::string& bytes : cases) {
        WriteBytes(temp / "ch.xhtml", bytes);
        for (ConversionModeValue mode : {SpeedFirst, AccuracyFirst})
            EXPECT_EQ(ChapterFileToText(path, mode), MarkupToText(ReadChapterText(path), mode))
                << testing::PrintToString(bytes) << (mode == SpeedFirst ? " speed first" : " accuracy first");
    }
    EXPECT_EQ(ChapterFileToText(U16(temp / "missing.xhtml"), AccuracyFirst), u"");
}

}  // namespace
