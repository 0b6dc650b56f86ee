// The spine-to-manifest lookup against its literal form: look at the expected position, else
// search the manifest from the start. ConvertBook finds first positions through an index; on
// shuffled spines with repeated, unknown and duplicate ids it must pick the same items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/ConvertBook.h"
#include "book/EpubBook.h"
#include "support/TestFiles.h"

namespace {

// The manifest position of every spine entry (-1: none), as the loop is written out.
std::vector<int> LiteralLookup(const std::vector<std::string>& manifest, const std::vector<std::string>& spine) {
    std::vector<int> found;
    std::size_t j = 0;
    for (const std::string& idref : spine) {
        int k = -1;
        if (j < manifest.size() && manifest[j] == idref) {
            k = static_cast<int>(j);
        } else {
            for (std::size_t m = 0; m < manifest.size() && k < 0; ++m)
                if (manifest[m] == idref) k = static_cast<int>(m);
            if (k >= 0) j = static_cast<std::size_t>(k);
        }
        found.push_back(k);
        ++j;
    }
    return found;
}

TEST(SpineLookupReference, PicksTheSameManifestItemsAsTheLiteralLoop) {
    ScratchWorkRoot temp;
    const char* ids = "abcdA";  // "A" differs from "a" only in case
    std::uint64_t state = 99;
    auto next = [&state](std::size_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(state >> 33) % bound;
    };
    for (int round = 0; round < 6; ++round) {
        std::vector<std::string> manifest, spine;
        std::string items, itemrefs;
        std::vector<ZipMember> members = {{"mimetype", "application/epub+zip", 0},
                                          {"META-INF/container.xml", ContainerXml("content.opf")},
                                          {"toc.ncx", "<ncx/>"}};
        for (int m = 0; m < 9; ++m) {
            manifest.push_back(std::string(1, ids[next(5)]));
            items += "<item id='" + manifest.back() + "' href='" + std::to_string(m) + ".x'/>";
            members.push_back({std::to_string(m) + ".x", "#" + std::to_string(m)});
        }
        for (int s = 0; s < 40; ++s) {
            spine.push_back(next(8) == 0 ? "zz" : std::string(1, ids[next(5)]));
            itemrefs += "<itemref idref='" + spine.back() + "'/>";
        }
        members.push_back(
            {"content.opf", "<package><manifest>" + items + "</manifest><spine>" + itemrefs + "</spine></package>"});
        WriteZip(temp / "Book.epub", members);

        std::u16string expected;
        for (int k : LiteralLookup(manifest, spine))
            if (k >= 0) expected += U16("#" + std::to_string(k) + "\r\n\r\n");
        EpubBook book(U16(temp / "Book.epub"));
        EXPECT_EQ(U8(ConvertBook(book, {.mode = SpeedFirst, .withBookInfo = false})), U8(expected))
            << "round " << round;
    }
}

}  // namespace
