// Archives made to hurt: overlapping member data, members that inflate past their size, books that
// unpack to more than they may, lying counts and sizes, names no file system should see, and
// symbolic links planted where the work folder goes. The archives are built byte by byte here,
// because minizip's writer never lies.

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "book/Archive.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "platform/FileSystem.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// One member as its two headers describe it.
struct Entry {
    std::string name;
    std::string payload;  // the bytes as stored in the archive
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t external = 0x81A40000;  // Unix 0644 regular file
};

std::string Deflate(std::string_view data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::uint32_t Crc(std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

Entry Stored(std::string name, std::string data) {
    auto size = static_cast<std::uint32_t>(data.size());
    return {std::move(name), data, 0, Crc(data), size, size};
}

Entry Deflated(std::string name, const std::string& data) {
    std::string packed = Deflate(data);
    return {std::move(name),
            packed,
            8,
            Crc(data),
            static_cast<std::uint32_t>(packed.size()),
            static_cast<std::uint32_t>(data.size())};
}

void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string LocalHeader(const Entry& e) {
    std::string h;
    Put(h, 0x04034b50, 4);
    Put(h, 20, 2);
    Put(h, 0, 2);
    Put(h, e.method, 2);
    Put(h, 0x6000, 2);
    Put(h, 0x5A8C, 2);
    Put(h, e.crc, 4);
    Put(h, e.compressedSize, 4);
    Put(h, e.uncompressedSize, 4);
    Put(h, e.name.size(), 2);
    Put(h, 0, 2);
    return h + e.name;
}

std::string CentralHeader(const Entry& e, std::uint64_t localOffset) {
    std::string h;
    Put(h, 0x02014b50, 4);
    Put(h, (3 << 8) | 20, 2);
    Put(h, 20, 2);
    Put(h, 0, 2);
    Put(h, e.method, 2);
    Put(h, 0x6000, 2);
    Put(h, 0x5A8C, 2);
    Put(h, e.crc, 4);
    Put(h, e.compressedSize, 4);
    Put(h, e.uncompressedSize, 4);
    Put(h, e.name.size(), 2);
    Put(h, 0, 2);
    Put(h, 0, 2);
    Put(h, 0, 2);
    Put(h, 0, 2);
    Put(h, e.external, 4);
    Put(h, localOffset, 4);
    return h + e.name;
}

// An archive assembled piece by piece: local parts first, then the directory and its end record.
class RawZip {
public:
    // Lays down bytes before the directory; their offset.
    std::uint64_t Append(std::string_view bytes) {
        std::uint64_t offset = body_.size();
        body_ += bytes;
        return offset;
    }
    // Writes the member's local header and data; its directory entry points there.
    std::uint64_t Add(const Entry& e) {
        std::uint64_t offset = Append(LocalHeader(e) + e.payload);
        AddDirectoryEntry(e, offset);
        return offset;
    }
    // A directory entry only, pointing wherever it is told.
    void AddDirectoryEntry(const Entry& e, std::uint64_t localOffset) {
        directory_ += CentralHeader(e, localOffset);
        ++count_;
    }
    void AddBook() {
        Add(Stored("mimetype", "application/epub+zip"));
        Add(Deflated("META-INF/container.xml", ContainerXml()));
        Add(Deflated("OEBPS/content.opf", "<package><manifest/><spine/></package>"));
    }
    std::uint64_t size() const { return body_.size(); }
    std::size_t count() const { return count_; }

    // The end record may claim another count, directory size or directory offset.
    std::string Finish(std::optional<std::uint16_t> count = {}, std::optional<std::uint32_t> directorySize = {},
                       std::optional<std::uint32_t> directoryOffset = {}) const {
        std::string out = body_ + directory_;
        Put(out, 0x06054b50, 4);
        Put(out, 0, 4);
        Put(out, count.value_or(static_cast<std::uint16_t>(count_)), 2);
        Put(out, count.value_or(static_cast<std::uint16_t>(count_)), 2);
        Put(out, directorySize.value_or(static_cast<std::uint32_t>(directory_.size())), 4);
        Put(out, directoryOffset.value_or(static_cast<std::uint32_t>(body_.size())), 4);
        Put(out, 0, 2);
        return out;
    }

    // With a ZIP64 end record and locator that claim count members.
    std::string FinishZip64(std::uint64_t count) const {
        std::string out = body_ + directory_;
        std::uint64_t record = out.size();
        Put(out, 0x06064b50, 4);
        Put(out, 44, 8);
        Put(out, 45, 2);
        Put(out, 45, 2);
        Put(out, 0, 4);
        Put(out, 0, 4);
        Put(out, count, 8);
        Put(out, count, 8);
        Put(out, directory_.size(), 8);
        Put(out, body_.size(), 8);
        Put(out, 0x07064b50, 4);
        Put(out, 0, 4);
        Put(out, record, 8);
        Put(out, 1, 4);
        Put(out, 0x06054b50, 4);
        Put(out, 0, 4);
        Put(out, 0xFFFF, 2);
        Put(out, 0xFFFF, 2);
        Put(out, 0xFFFFFFFF, 4);
        Put(out, 0xFFFFFFFF, 4);
        Put(out, 0, 2);
        return out;
    }

private:
    std::string body_, directory_;
    std::size_t count_ = 0;
};

// Every file, folder and link below root, relative and with '/', folders ending with '/'.
std::set<std::string> TreeOf(const std::string& root) {
    std::set<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = it->path().lexically_relative(root).generic_string();
        found.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
    }
    return found;
}

class HostileArchiveTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp{"cache"};
    std::string Root() const { return temp.WorkRoot(); }
    std::string Work(std::string_view rel = "") const { return Root() + "/Novel/" + std::string(rel); }
    std::u16string Source() const { return U16(temp / "Novel.epub"); }
    void WriteBook(const std::string& bytes) const { WriteBytes(temp / "Novel.epub", bytes); }
    // Everything below the temporary folder but the book and the work root's lock files.
    std::set<std::string> Outside() const {
        std::set<std::string> tree = TreeOf(temp.path()), outside;
        for (const std::string& p : tree)
            if (p.rfind("cache/", 0) != 0 && p != "Novel.epub") outside.insert(p);
        return outside;
    }
};

const std::set<std::string> kBookTree = {"mimetype", "META-INF/", "META-INF/container.xml", "OEBPS/",
                                         "OEBPS/content.opf"};

std::set<std::string> BookTreeWith(std::initializer_list<std::string> more) {
    std::set<std::string> tree = kBookTree;
    tree.insert(more.begin(), more.end());
    return tree;
}

TEST_F(HostileArchiveTest, RefusesMemberDataThatAnotherMemberAlreadyClaimed) {
    // The flat zip bomb: a hundred directory entries (names of one length, as the local header
    // wants) that all point at one megabyte of deflated zeros.
    RawZip sameData;
    sameData.AddBook();
    Entry bomb = Deflated("OEBPS/b000.txt", std::string(1 << 20, '\0'));
    std::uint64_t at = sameData.Add(bomb);
    for (int i = 1; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "OEBPS/b%03d.txt", i);
        bomb.name = name;
        sameData.AddDirectoryEntry(bomb, at);
    }
    WriteBook(sameData.Finish());
    {
        EpubBook book(Source());
        ASSERT_TRUE(PrepareBook(book));
        EXPECT_EQ(TreeOf(Work()), BookTreeWith({"OEBPS/b000.txt"}));
        EXPECT_EQ(fs::file_size(Work("OEBPS/b000.txt")), 1u << 20);
    }

    // Quoted members: the outer member's stored data holds the inner member's header and data.
    // Whichever comes first in the directory is written; the other one is not.
    for (bool innerFirst : {true, false}) {
        RawZip zip;
        zip.AddBook();
        Entry inner = Deflated("OEBPS/inner.txt", std::string(100000, 'i'));
        Entry outer = Stored("OEBPS/outer.txt", LocalHeader(inner) + inner.payload);
        std::uint64_t outerAt = zip.Append(LocalHeader(outer) + outer.payload);
        std::uint64_t innerAt = outerAt + LocalHeader(outer).size();
        if (innerFirst) zip.AddDirectoryEntry(inner, innerAt);
        zip.AddDirectoryEntry(outer, outerAt);
        if (!innerFirst) zip.AddDirectoryEntry(inner, innerAt);
        WriteBook(zip.Finish());
        EpubBook book(Source());
        ASSERT_TRUE(PrepareBook(book));
        EXPECT_EQ(TreeOf(Work()), BookTreeWith({innerFirst ? "OEBPS/inner.txt" : "OEBPS/outer.txt"})) << innerFirst;
        if (innerFirst) {
            EXPECT_EQ(ReadBytes(Work("OEBPS/inner.txt")), std::string(100000, 'i'));
        }
    }
}

TEST_F(HostileArchiveTest, StopsAMemberAtItsDeclaredSize) {
    RawZip zip;
    zip.AddBook();
    Entry deflated = Deflated("OEBPS/deflated.txt", std::string(1 << 20, 'x'));
    deflated.uncompressedSize = 1000;
    zip.Add(deflated);
    Entry stored = Stored("OEBPS/stored.txt", std::string(5000, 's'));
    stored.uncompressedSize = 1000;
    zip.Add(stored);
    WriteBook(zip.Finish());
    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    // Read no further than the declared size, the data no longer matches its CRC: the member is
    // damaged, and nothing of it is left to be taken for the whole.
    EXPECT_FALSE(fs::exists(Work("OEBPS/deflated.txt")));
    EXPECT_FALSE(fs::exists(Work("OEBPS/stored.txt")));
    EXPECT_EQ(book.damagedMembers, (std::vector<std::u16string>{u"OEBPS/deflated.txt", u"OEBPS/stored.txt"}));
}

TEST_F(HostileArchiveTest, EndsTheBookThatUnpacksToMoreThanItMay) {
    RawZip zip;
    zip.AddBook();
    for (const char* name : {"OEBPS/a.bin", "OEBPS/b.bin", "OEBPS/c.bin"})
        zip.Add(Deflated(name, std::string(40000, 'z')));
    WriteBook(zip.Finish());
    fs::path before = fs::current_path();
    {
        EpubBook book(Source());
        EXPECT_FALSE(PrepareBook(book, 100000));
        EXPECT_EQ(fs::current_path(), before);
        EXPECT_FALSE(Exists(Work())) << "what was written so far is removed";
    }
    {
        EpubBook book(Source());
        EXPECT_TRUE(PrepareBook(book, 130000)) << "the bound itself is no failure";
        EXPECT_EQ(fs::file_size(Work("OEBPS/c.bin")), 40000u);
    }

    // The reader stops counting nowhere: what a refused member wrote counts too, and no member
    // after the bound writes anything.
    fs::create_directories(temp / "scratch");
    {
        ArchiveHandle reader(OpenArchive(Source(), U16(temp / "scratch"), 90000));
        ASSERT_TRUE(reader);
        ArchiveItem item;
        std::vector<bool> extracted;
        for (std::int32_t i = 3; i < 6; ++i)
            extracted.push_back(GetArchiveItem(reader.get(), i, item) &&
                                ExtractArchiveItem(reader.get(), i, item.name));
        EXPECT_EQ(extracted, (std::vector<bool>{true, true, false}));
        EXPECT_TRUE(ArchiveBudgetExhausted(reader.get()));
    }
    EXPECT_LE(fs::file_size(temp / "scratch/OEBPS/c.bin"), 10000u);
}

TEST_F(HostileArchiveTest, RefusesCountsAndSizesThatDoNotFitTheFile) {
    RawZip zip;
    zip.AddBook();
    const std::string real = zip.Finish();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a classic end record claiming 65535 members", zip.Finish(65535)},
        {"a ZIP64 end record claiming 2^40 members", zip.FinishZip64(1ull << 40)},
        {"a directory beyond the end of the file", zip.Finish({}, {}, 0x7FFFFFF0)},
        {"a directory larger than the file", zip.Finish({}, 0x7FFFFFF0)},
        {"the end record alone, cut off", real.substr(real.size() - 22, 10)},
    };
    fs::path before = fs::current_path();
    for (const Case& c : cases) {
        WriteBook(c.bytes);
        // Refused when opened, before a single directory entry is read.
        EXPECT_EQ(ArchiveHandle(OpenArchive(Source(), temp.wpath())), nullptr) << c.what;
        EpubBook book(Source());
        EXPECT_FALSE(PrepareBook(book)) << c.what;
        EXPECT_EQ(fs::current_path(), before) << c.what;
    }
}

TEST_F(HostileArchiveTest, SkipsMembersWhoseOwnSizesOrPlaceDoNotFit) {
    RawZip zip;
    zip.AddBook();
    Entry huge = Deflated("OEBPS/huge.bin", "small");
    huge.compressedSize = 0xFFFFFFF0;
    zip.Add(huge);
    Entry elsewhere = Stored("OEBPS/elsewhere.bin", "data");
    zip.AddDirectoryEntry(elsewhere, 0x7FFFFFF0);
    Entry claimsMore = Deflated("OEBPS/claims-more.bin", "only this");
    claimsMore.uncompressedSize = 0xFFFFFFF0;
    zip.Add(claimsMore);
    zip.Add(Stored("OEBPS/after.txt", "after"));
    WriteBook(zip.Finish());
    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    EXPECT_EQ(TreeOf(Work()), BookTreeWith({"OEBPS/claims-more.bin", "OEBPS/after.txt"}));
    EXPECT_EQ(ReadBytes(Work("OEBPS/claims-more.bin")), "only this") << "written as far as the data goes";
}

TEST_F(HostileArchiveTest, SkipsNamesThatNoFileShouldHave) {
    RawZip zip;
    zip.AddBook();
    const std::string bad[] = {
        std::string("OEBPS/nul\0after.txt", 19),
        std::string("OEBPS/nul\0", 10) + "/../../../escape.txt",  // climbs out unless cut at the NUL
        "OEBPS/line\nbreak.txt",
        "OEBPS/carriage\rreturn.txt",
        "OEBPS/tab\tstop.txt",
        "OEBPS/bell\x07.txt",
        "OEBPS/delete\x7F.txt",
        "OEBPS/" + std::string(10000, 'n') + ".txt",
        [] {  // 10,000 characters in short steps: a folder chain deeper than any path may be
            std::string deep = "OEBPS/";
            while (deep.size() < 10000) deep += "d/";
            return deep + "x.txt";
        }(),
        std::string(4097, 'a'),
        "",
    };
    for (const std::string& name : bad) zip.Add(Stored(name, "bad"));
    zip.Add(Stored("OEBPS/" + std::string(200, 'k') + ".txt", "kept: long but fine"));
    zip.Add(Stored("OEBPS/after.txt", "after"));
    WriteBook(zip.Finish());
    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    EXPECT_EQ(TreeOf(Work()), BookTreeWith({"OEBPS/" + std::string(200, 'k') + ".txt", "OEBPS/after.txt"}));
    EXPECT_EQ(Outside(), std::set<std::string>{});
}

TEST_F(HostileArchiveTest, NeverFollowsALinkPlantedInTheWorkRoot) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine cannot make symbolic links (CreateSymbolicLinkW is not implemented); tests/windows makes one "
                    "where it can";
#endif
    WriteBytes(temp / "victim/keep.txt", "keep");
    RawZip zip;
    zip.AddBook();
    zip.Add(Stored("OEBPS/chapter.xhtml", "text"));
    WriteBook(zip.Finish());
    const std::set<std::string> victim = {"victim/", "victim/keep.txt"};
    auto victimIntact = [&] { return Outside() == victim && ReadBytes(temp / "victim/keep.txt") == "keep"; };

    // The work folder's own name taken by a link to someone else's folder.
    fs::create_directories(Root());
    fs::create_directory_symlink(temp / "victim", Work().substr(0, Work().size() - 1));
    {
        EpubBook book(Source());
        ASSERT_TRUE(PrepareBook(book));
        EXPECT_FALSE(fs::is_symlink(Root() + "/Novel"));
        EXPECT_TRUE(Exists(Work("OEBPS/chapter.xhtml")));
        EXPECT_TRUE(victimIntact());
    }
    EXPECT_TRUE(victimIntact());

    // A leftover work folder with a link inside it: clearing it removes the link, not its target.
    fs::create_directories(Work());
    fs::create_directory_symlink(temp / "victim", Work("OEBPS"));
    fs::create_symlink(temp / "victim/keep.txt", Work("mimetype"));
    {
        EpubBook book(Source());
        ASSERT_TRUE(PrepareBook(book));
        EXPECT_FALSE(fs::is_symlink(Work("OEBPS")));
        EXPECT_EQ(ReadBytes(Work("mimetype")), "application/epub+zip");
        EXPECT_TRUE(victimIntact());
    }
    EXPECT_TRUE(victimIntact());

    // The lock file's name taken by links, to an existing file and to none: neither is opened,
    // and the book goes to a folder of another name.
    fs::remove(Root() + "/novel.lock");
    fs::create_symlink(temp / "victim/keep.txt", Root() + "/novel.lock");
    fs::create_symlink(temp / "victim/created.txt", Root() + "/novel-2.lock");
    {
        EpubBook book(Source());
        ASSERT_TRUE(PrepareBook(book));
        EXPECT_EQ(book.workFolder, U16(Root()) + u"\\Novel-3");
        EXPECT_TRUE(victimIntact());
    }
    EXPECT_TRUE(victimIntact());
    fs::remove(Root() + "/novel.lock");
    fs::remove(Root() + "/novel-2.lock");

    // The work root itself a link: no work root at all, and nothing written through it.
    fs::remove_all(temp / "cache");
    fs::create_directories(temp / "cache");
    fs::create_directory_symlink(temp / "victim", Root());
    {
        EpubBook book(Source());
        EXPECT_FALSE(PrepareBook(book));
    }
    EXPECT_TRUE(victimIntact());
}

TEST_F(HostileArchiveTest, WritesALinkMemberAsAPlainFile) {
    RawZip zip;
    zip.AddBook();
    Entry link = Stored("OEBPS/link", temp / "victim");
    link.external = 0xA1FF0000;  // Unix mode 0120777: a symbolic link
    zip.Add(link);
    Entry through = Stored("OEBPS/link/planted.txt", "planted");
    zip.Add(through);
    WriteBook(zip.Finish());
    fs::create_directories(temp / "victim");
    EpubBook book(Source());
    ASSERT_TRUE(PrepareBook(book));
    EXPECT_FALSE(fs::is_symlink(Work("OEBPS/link")));
    EXPECT_EQ(ReadBytes(Work("OEBPS/link")), temp / "victim");
    EXPECT_TRUE(fs::is_empty(temp / "victim"));
}

// What an extraction on some threads left: every file with its bytes (and whether it is
// read-only), every folder, the damaged members, the outcome, and each progress report.
struct Unpacked {
    ExtractAllOutcome outcome = ExtractAllOutcome::Complete;
    std::map<std::string, std::string> tree;
    std::vector<std::u16string> damaged;
    std::vector<std::int32_t> progress;
    std::uint64_t bytes = 0;
};

Unpacked UnpackWith(unsigned threads, const std::u16string& source, const std::string& into,
                    std::uint64_t budget = kMaxBookBytes) {
    fs::create_directories(into);
    Unpacked u;
    ArchiveHandle reader(OpenArchive(source, U16(into), budget));
    if (!reader) {
        ADD_FAILURE() << "the archive does not open";
        return u;
    }
    u.outcome = ExtractAllArchiveItems(
        reader.get(), threads, [] { return false; }, [&u](std::int32_t done) { u.progress.push_back(done); });
    u.damaged = DamagedArchiveItems(reader.get());
    for (const std::string& p : TreeOf(into)) {
        if (p.back() == '/') {
            u.tree[p] = "";
            continue;
        }
        bool readOnly = (fs::status(into + "/" + p).permissions() & fs::perms::owner_write) == fs::perms::none;
        u.tree[p] = (readOnly ? "(read-only) " : "") + ReadBytes(into + "/" + p);
        u.bytes += fs::file_size(into + "/" + p);
    }
    return u;
}

// Text of some size that deflates about as a chapter does, different for each seed.
std::string Prose(std::size_t size, unsigned seed) {
    std::string text;
    std::uint32_t x = seed * 2654435761u + 1;
    while (text.size() < size) {
        x = x * 1103515245u + 12345u;
        text += "word" + std::to_string((x >> 16) % 997) + ((x & 7) ? " " : ".\n");
    }
    text.resize(size);
    return text;
}

TEST_F(HostileArchiveTest, MembersUnpackedSideBySideEndAsOneAfterTheOther) {
    constexpr std::size_t kBig = 300000;  // long enough to be inflated while the next one starts
    struct Case {
        const char* what;
        std::function<void(RawZip&)> build;
        std::map<std::string, std::string> expect;  // a few paths of the result, "" for none there
    };
    const Case cases[] = {
        {"one name written again and again, in other letter case and separators: the last one wins",
         [](RawZip& zip) {
             for (unsigned i = 0; i < 6; ++i)
                 zip.Add(Deflated(i % 2   ? "OEBPS/Same.txt"
                                  : i % 3 ? "oebps\\same.TXT"
                                          : "OEBPS/same.txt",
                                  Prose(kBig, i)));
         },
         {{"OEBPS/same.txt", Prose(kBig, 5)}}},
        {"a later copy that fails its CRC takes the earlier one with it",
         [](RawZip& zip) {
             zip.Add(Deflated("OEBPS/ch.xhtml", Prose(kBig, 1)));
             Entry bad = Deflated("OEBPS/ch.xhtml", Prose(kBig, 2));
             bad.crc ^= 1;
             zip.Add(bad);
             zip.Add(Deflated("OEBPS/after.xhtml", Prose(kBig, 3)));
         },
         {{"OEBPS/ch.xhtml", ""}, {"OEBPS/after.xhtml", Prose(kBig, 3)}}},
        {"a read-only copy keeps a later one out",
         [](RawZip& zip) {
             Entry first = Deflated("OEBPS/ro.txt", Prose(kBig, 1));
             first.external = 0;  // made on Windows: read-only
             zip.Add(first);
             zip.Add(Deflated("OEBPS/ro.txt", Prose(kBig, 2)));
         },
         {{"OEBPS/ro.txt", "(read-only) " + Prose(kBig, 1)}}},
        {"a damaged file where a later member needs its folder",
         [](RawZip& zip) {
             Entry bad = Deflated("OEBPS/a", Prose(kBig, 1));
             bad.crc ^= 1;
             zip.Add(bad);
             zip.Add(Deflated("OEBPS/a/b.txt", Prose(kBig, 2)));
             zip.Add(Deflated("OEBPS/c", Prose(kBig, 3)));
             zip.Add(Deflated("OEBPS/c/d.txt", Prose(kBig, 4)));
         },
         {{"OEBPS/a/b.txt", Prose(kBig, 2)}, {"OEBPS/c", Prose(kBig, 3)}, {"OEBPS/c/d.txt", ""}}},
        {"many directory entries that point at one member's data: the first one alone is written",
         [](RawZip& zip) {
             Entry shared = Deflated("OEBPS/s00.txt", Prose(kBig, 1));
             std::uint64_t at = zip.Add(shared);
             for (int i = 1; i < 20; ++i) {
                 shared.name = "OEBPS/s" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
                 zip.AddDirectoryEntry(shared, at);
             }
             zip.Add(Deflated("OEBPS/after.txt", Prose(kBig, 2)));
         },
         {{"OEBPS/s00.txt", Prose(kBig, 1)},
          {"OEBPS/s01.txt", ""},
          {"OEBPS/s19.txt", ""},
          {"OEBPS/after.txt", Prose(kBig, 2)}}},
        {"members that lie about their sizes or are cut short, between sound ones",
         [](RawZip& zip) {
             zip.Add(Deflated("OEBPS/1.txt", Prose(kBig, 1)));
             Entry bomb = Deflated("OEBPS/bomb.txt", std::string(16 << 20, 'x'));
             bomb.uncompressedSize = 1024;  // claims 1 KB, inflates to 16 MB
             zip.Add(bomb);
             zip.Add(Deflated("OEBPS/2.txt", Prose(kBig, 2)));
             Entry cut = Deflated("OEBPS/cut.txt", Prose(kBig, 3));
             cut.payload.resize(cut.payload.size() / 2);
             cut.compressedSize = static_cast<std::uint32_t>(cut.payload.size());
             zip.Add(cut);
             Entry more = Deflated("OEBPS/more.txt", "only this");
             more.uncompressedSize = 3u << 20;  // claims more than is there: streamed, and whole
             zip.Add(more);
             zip.Add(Deflated("OEBPS/3.txt", Prose(kBig, 3)));
         },
         {{"OEBPS/bomb.txt", ""},
          {"OEBPS/cut.txt", ""},
          {"OEBPS/more.txt", "only this"},
          {"OEBPS/3.txt", Prose(kBig, 3)}}},
    };
    int run = 0;
    for (const Case& c : cases) {
        RawZip zip;
        zip.AddBook();
        c.build(zip);
        WriteBook(zip.Finish());
        Unpacked one = UnpackWith(1, Source(), temp / ("one-" + std::to_string(run)));
        for (unsigned threads : {2u, 4u}) {
            Unpacked many = UnpackWith(threads, Source(), temp / ("many-" + std::to_string(run++)));
            EXPECT_EQ(many.tree, one.tree) << c.what << ", " << threads << " threads";
            EXPECT_EQ(many.damaged, one.damaged) << c.what;
            EXPECT_EQ(many.outcome, ExtractAllOutcome::Complete) << c.what;
            // Each report tells of more members than the one before, and the last one of all.
            EXPECT_TRUE(std::is_sorted(many.progress.begin(), many.progress.end(), std::less_equal<>()) &&
                        !many.progress.empty() && many.progress.back() == static_cast<int>(zip.count()))
                << c.what;
        }
        for (const auto& [path, bytes] : c.expect) {
            auto found = one.tree.find(path);
            if (bytes.empty()) EXPECT_EQ(found, one.tree.end()) << c.what << ": " << path;
            else EXPECT_TRUE(found != one.tree.end() && found->second == bytes) << c.what << ": " << path;
        }
    }
}

TEST_F(HostileArchiveTest, TheBudgetHoldsAcrossThreads) {
    RawZip zip;
    constexpr int kMembers = 40;
    constexpr std::size_t kSize = 100000;
    for (int i = 0; i < kMembers; ++i) zip.Add(Deflated("m" + std::to_string(i) + ".txt", Prose(kSize, i)));
    WriteBook(zip.Finish());
    const std::uint64_t all = kMembers * kSize;
    for (int round = 0; round < 5; ++round) {
        std::string r = std::to_string(round);
        Unpacked exact = UnpackWith(4, Source(), temp / ("exact-" + r), all);
        EXPECT_EQ(exact.outcome, ExtractAllOutcome::Complete) << "the bound itself is no failure";
        EXPECT_EQ(exact.bytes, all);
        Unpacked over = UnpackWith(4, Source(), temp / ("over-" + r), all - 1);
        EXPECT_EQ(over.outcome, ExtractAllOutcome::BudgetExhausted);
        EXPECT_LE(over.bytes, all - 1) << "no thread writes past the bound";
        Unpacked half = UnpackWith(4, Source(), temp / ("half-" + r), all / 2);
        EXPECT_EQ(half.outcome, ExtractAllOutcome::BudgetExhausted);
        EXPECT_LE(half.bytes, all / 2);
    }
}

}  // namespace
