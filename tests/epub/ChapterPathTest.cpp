/*
 * Resolves chapter hrefs against a small book folder on disk: other letter case, a backslash, a
 * fragment and percent escapes must still lead to the file under its real spelling, while a
 * missing file or a path that climbs out of the work folder gives an empty string.
 */
#include "epub/ChapterPath.h"

#include <gtest/gtest.h>

#include "book/EpubBook.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"

namespace {

TEST(ResolveChapterPath, GivesTheFileAsTheFileSystemSpellsIt) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' file system resolves letter case itself; this is the resolution Linux needs";
#endif
    TempFolder temp;
    WriteBytes(temp / "OEBPS/Text/Ch1.xhtml", "one");
    WriteBytes(temp / "OEBPS/Text/\xE7\xAB\xA0 2.xhtml", "two");
    EpubBook book(u"x.epub");
    book.workFolder = temp.wpath();
    book.contentFolder = book.workFolder + u"\\OEBPS";
    NativePathResolver names;
    const std::pair<const char16_t*, std::string> cases[] = {
        {u"Text/Ch1.xhtml", temp / "OEBPS/Text/Ch1.xhtml"},
        {u"TEXT\\ch1.XHTML#frag", temp / "OEBPS/Text/Ch1.xhtml"},
        {u"text/CH1.XHTML", temp / "OEBPS/Text/Ch1.xhtml"},
        {u"Text/%E7%AB%A0%202.xhtml", temp / "OEBPS/Text/\xE7\xAB\xA0 2.xhtml"},
        {u"Text/missing.xhtml", ""},
        {u"../../Text/Ch1.xhtml", ""},
    };
    for (const auto& [href, path] : cases) {
        std::u16string expected = path.empty() ? u"" : U16(path);
        EXPECT_EQ(ResolveChapterPath(book, href, names), expected) << U8(href);
        // The first call shares one resolver across the cases and the second is given none; both
        // must agree.
        EXPECT_EQ(ResolveChapterPath(book, href), expected) << U8(href);
    }
    book.workFolder.clear();  // the temporary folder cleans up after itself
}

}  // namespace
