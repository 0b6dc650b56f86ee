// Member names that differ only in letter case meet the same files and folders, as they would on
// Windows, however many members have filled the folder before them.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kFolderMember = 0x41ED0010;
constexpr std::uint32_t kMadeOnWindows = 0x00000020;  // no Unix mode: written read-only

std::set<std::string> TreeBelow(const std::string& root) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(entry.path(), root).generic_string());
    return paths;
}

TEST(ExtractionLetterCase, LaterMembersReplaceFilesOfTheSameNameInAnyCase) {
    ScratchWorkRoot temp;
    std::vector<ZipMember> members = SimpleEpub({});
    members.push_back({"OEBPS/Text/Ch1.xhtml", "first"});
    members.push_back({"oebps/text/CH1.XHTML", "second"});
    members.push_back({"Oebps/IMAGES/", "", 0, kFolderMember});
    members.push_back({"OEBPS/images/p.jpg", "picture"});
    // Folders the extraction made itself, reached through other spellings and one level deeper.
    members.push_back({"oebps/TEXT/", "", 0, kFolderMember});
    members.push_back({"oebps/text/Deep/x.txt", "x"});
    members.push_back({"OEBPS/TEXT/deep/Y.txt", "y"});
    members.push_back({"Oebps/Text/DEEP/y.TXT", "y again"});
    members.push_back({"OEBPS/ro.txt", "kept", 8, kMadeOnWindows});
    members.push_back({"OEBPS/RO.TXT", "refused"});
    // Enough files that a later one is looked up among names made during this extraction.
    for (int i = 0; i < 40; ++i) members.push_back({"OEBPS/Text/f" + std::to_string(i) + ".x", "old"});
    for (int i = 0; i < 40; i += 3) members.push_back({"OEBPS/TEXT/F" + std::to_string(i) + ".X", "new"});
    WriteZip(temp / "Novel.epub", members);

    EpubBook book(U16(temp / "Novel.epub"));
    ASSERT_TRUE(PrepareBook(book));
    const std::string work = temp.WorkRoot("Novel");
    std::set<std::string> expected = {"mimetype",
                                      "META-INF",
                                      "META-INF/container.xml",
                                      "OEBPS",
                                      "OEBPS/content.opf",
                                      "OEBPS/toc.ncx",
                                      "OEBPS/Text",
                                      "OEBPS/Text/Ch1.xhtml",
                                      "OEBPS/IMAGES",
                                      "OEBPS/IMAGES/p.jpg",
                                      "OEBPS/ro.txt",
                                      "OEBPS/Text/Deep",
                                      "OEBPS/Text/Deep/x.txt",
                                      "OEBPS/Text/Deep/Y.txt"};
    for (int i = 0; i < 40; ++i) expected.insert("OEBPS/Text/f" + std::to_string(i) + ".x");
    EXPECT_EQ(TreeBelow(work), expected);
    EXPECT_EQ(ReadBytes(work + "/OEBPS/Text/Ch1.xhtml"), "second");
    EXPECT_EQ(ReadBytes(work + "/OEBPS/Text/Deep/Y.txt"), "y again");
    EXPECT_EQ(ReadBytes(work + "/OEBPS/ro.txt"), "kept") << "a read-only file is not opened for writing";
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(ReadBytes(work + "/OEBPS/Text/f" + std::to_string(i) + ".x"), i % 3 == 0 ? "new" : "old") << i;
}

}  // namespace
