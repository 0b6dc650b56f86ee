/*
 * Checks how a book's base name comes from its path, what a new EpubBook holds, and how its work
 * folder is removed. The first two tests use paths merely as strings, so no such book need exist.
 * The last two build real folders under a TempFolder, delete them through the destructor or
 * DeleteFolder, and then look at what is left on disk.
 */
#include "book/EpubBook.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestFiles.h"

namespace {

TEST(DeriveBaseName, CutsTheFileNameAtItsFirstDot) {
    // Either slash ends the folder part, then the first dot cuts: "War.and.Peace.epub" gives
    // "War". With no dot, or nothing before it, the name is empty.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"D:\\Books\\War.and.Peace.epub", u"War"},
        {u"Novel.epub", u"Novel"},
        {u"D:\\Books/Novel.epub", u"Novel"},
        {u"D:/Books\\Novel.epub", u"Novel"},
        {u"D:\\Books\\NOVEL.EPUB", u"NOVEL"},
        {u"/books/reader/红楼梦.epub", u"红楼梦"},
        {u"D:\\Books\\Novel", u""},
        {u"D:\\Books\\.epub", u""},
        {u"D:\\Books\\", u""},
        {u"", u""},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(DeriveBaseName(path), expected) << U8(path);
}

TEST(EpubBook, StartsWithOnlyTheSourceAndBaseName) {
    EpubBook book(u"D:\\Books\\Novel.epub");
    EXPECT_EQ(book.sourcePath, u"D:\\Books\\Novel.epub");
    EXPECT_EQ(book.baseName, u"Novel");
    for (const std::u16string* field : {&book.workFolder, &book.contentFolder, &book.packagePath, &book.navPath,
                                        &book.title, &book.creator, &book.publisher, &book.description})
        EXPECT_TRUE(field->empty());
    EXPECT_TRUE(book.manifest.empty());
    EXPECT_TRUE(book.spineIdrefs.empty());
}

TEST(EpubBook, DestructionRemovesItsWorkFolderOnly) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "work/OEBPS/Text");
    WriteBytes(temp / "work/OEBPS/Text/ch1.xhtml", "x");
    WriteBytes(temp / "keep.txt", "keep");
    {
        EpubBook untouched(u"a.epub");  // no work folder: nothing is removed
    }
    {
        // The inner scope makes the destructor run before the checks below.
        EpubBook book(u"a.epub");
        book.workFolder = U16(temp / "work");
    }
    EXPECT_FALSE(Exists(temp / "work"));
    EXPECT_TRUE(Exists(temp / "keep.txt"));
}

TEST(DeleteFolder, DropsOneTrailingBackslashAndNeverFollowsLinks) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine cannot make symbolic links (CreateSymbolicLinkW is not implemented); tests/windows makes one "
                    "where it can";
#endif
    TempFolder temp;
    std::filesystem::create_directories(temp / "Novel/a/b");
    WriteBytes(temp / "Novel/a/b/c.txt", "x");
    std::filesystem::create_directories(temp / "outside");
    WriteBytes(temp / "outside/precious.txt", "keep");
    // A deletion that went through this link would take precious.txt with it.
    std::filesystem::create_directory_symlink(temp / "outside", temp / "Novel/link");
    EXPECT_TRUE(DeleteFolder(U16(temp / "Novel") + u"\\"));
    EXPECT_FALSE(Exists(temp / "Novel"));
    EXPECT_EQ(ReadBytes(temp / "outside/precious.txt"), "keep");
    // The folder is already gone, so a second deletion reports false.
    EXPECT_FALSE(DeleteFolder(U16(temp / "Novel")));
}

}  // namespace
