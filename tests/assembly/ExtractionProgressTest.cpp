/*
 * Checks the object through which a thread that unpacks an archive tells others which files they
 * may already read. Started gives the folder and the member list, Progressed(n) marks the members
 * with an index below n as done, and Ended or Abandon settles what is left. The waiting calls
 * block on that shared state, so the tests run them with std::async where they must first be seen
 * pending. BeginReading and EndReading bracket a reader, and Ended(false) waits for it to finish.
 */
#include "assembly/ExtractionProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// A path that climbs out of the root has no key: in a/../../b the first step back cancels a, and
// the second has nothing left to cancel.
TEST(ExtractionKey, MatchesWhatAFileSystemMayTakeForTheSameFile) {
    const std::pair<std::u16string_view, std::u16string_view> same[] = {
        {u"OEBPS/Text/ch1.xhtml", u"oebps\\text\\CH1.XHTML"},
        {u"a/./b//c", u"a/b/c"},
        {u"a/x/../b", u"a/b"},
        {u"É.xhtml", u"é.xhtml"},
    };
    for (const auto& [a, b] : same) EXPECT_EQ(ExtractionKey(a), ExtractionKey(b));
    EXPECT_NE(ExtractionKey(u"a/b"), ExtractionKey(u"a/c"));
    EXPECT_EQ(ExtractionKey(u"a/../../b"), std::nullopt);
}

// The default of 64 KiB keeps a short list from counting as tiny, in which case its files would
// not be followed; the last test shows that at 700 bytes on average.
ArchiveItem Member(std::int32_t index, std::u16string name, std::uint64_t size = 64 * 1024) {
    ArchiveItem item;
    item.index = index;
    item.name = std::move(name);
    item.uncompressedSize = size;
    return item;
}

// A wait that is still waiting a while after it began.
bool StillWaiting(std::future<bool>& wait) {
    return wait.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

TEST(ExtractionProgress, TakesAFileAsFinalOnlyOnceItsLastWriterIsDone) {
    ExtractionProgress progress;
    const std::u16string folder = u"/scratch/Novel";
    // Members 2 and 3 name one file apart from letter case, so the later one decides its size,
    // 20000, and when it is final: Progressed(3) is too early, Progressed(4) settles it.
    progress.Started(folder,
                     {Member(0, u"mimetype"), Member(1, u"OEBPS/content.opf"), Member(2, u"OEBPS/a.xhtml", 10'000),
                      Member(3, u"oebps/A.XHTML", 20'000), Member(4, u"OEBPS/b.xhtml/inner")});
    EXPECT_EQ(progress.WaitUntilStarted(), folder);
    EXPECT_EQ(progress.MemberSize(folder + u"/OEBPS/a.xhtml"), 20'000u);
    progress.Progressed(3);
    EXPECT_TRUE(progress.WaitForPackageFiles());
    EXPECT_TRUE(progress.WaitUntilFinal(folder + u"/OEBPS/missing.xhtml"));

    auto a = std::async(std::launch::async, [&] { return progress.WaitUntilFinal(folder + u"\\OEBPS\\a.xhtml"); });
    auto b = std::async(std::launch::async, [&] { return progress.WaitUntilFinal(folder + u"/OEBPS/b.xhtml"); });
    auto outside = std::async(std::launch::async, [&] { return progress.WaitUntilFinal(folder + u"/../x.xhtml"); });
    EXPECT_TRUE(StillWaiting(a)) << "written again under another letter case";
    progress.Progressed(4);
    EXPECT_TRUE(a.get());
    EXPECT_TRUE(StillWaiting(b)) << "a folder is made there later";
    progress.Progressed(5);
    EXPECT_TRUE(b.get());
    EXPECT_TRUE(StillWaiting(outside)) << "a path outside the folder is settled only by the end";
    progress.Ended(true);
    EXPECT_TRUE(outside.get());
}

TEST(ExtractionProgress, GivesUpEveryWaitWhenTheExtractionDoes) {
    for (bool abandon : {false, true}) {
        ExtractionProgress progress;
        progress.Started(u"/w", {Member(0, u"a.opf"), Member(1, u"c.xhtml")});
        auto wait = std::async(std::launch::async, [&] { return progress.WaitUntilFinal(u"/w/c.xhtml"); });
        EXPECT_TRUE(StillWaiting(wait));
        if (abandon) progress.Abandon();
        else progress.Ended(false);
        EXPECT_FALSE(wait.get());
        EXPECT_FALSE(progress.WaitForPackageFiles());
    }
    ExtractionProgress never;
    never.Abandon();
    EXPECT_EQ(never.WaitUntilStarted(), std::nullopt) << "an archive that never opened";
}

// The folder of an extraction that is given up is removed right after Ended(false): not while the
// early run may still have one of its files open.
TEST(ExtractionProgress, AGivenUpExtractionEndsOnlyOnceItsReaderStops) {
    ExtractionProgress progress;
    ASSERT_TRUE(progress.BeginReading());
    progress.Started(u"/w", {Member(0, u"a.opf"), Member(1, u"c.xhtml")});
    // Ended(false) blocks until EndReading, which this thread has yet to call, so it has to run on
    // another one.
    auto ended = std::async(std::launch::async, [&] {
        progress.Ended(false);
        return true;
    });
    EXPECT_TRUE(StillWaiting(ended)) << "a reader is still at work";
    // This must return while Ended is still blocked: a reader stuck here would never reach
    // EndReading, and each side would wait for the other.
    EXPECT_FALSE(progress.WaitUntilFinal(u"/w/c.xhtml")) << "the reader is told to stop meanwhile";
    progress.EndReading();
    EXPECT_TRUE(ended.get());
    EXPECT_FALSE(progress.BeginReading()) << "nothing is read from a folder given up";

    ExtractionProgress complete;
    ASSERT_TRUE(complete.BeginReading());
    complete.Ended(true);  // the folder stays: no need to wait
    complete.EndReading();
    EXPECT_TRUE(complete.BeginReading());
    complete.EndReading();
}

// Thousands of tiny files are read faster afterwards than followed one by one.
TEST(ExtractionProgress, DoesNotFollowMembersThatAreTinyOnAverage) {
    ExtractionProgress progress;
    // The average size decides: 17000000 / 50000 is 340 bytes, too little, while 47000000 / 445 is
    // about 105600.
    EXPECT_FALSE(progress.Follows(50'000, 17'000'000)) << "not even listed";
    EXPECT_TRUE(progress.Follows(445, 47'000'000));
    // Three members with 2100 bytes in all average 700, so even after Started the waits answer as
    // they do for an archive that never opened.
    progress.Started(u"/w", {Member(0, u"a.opf", 100), Member(1, u"c.xhtml", 1000), Member(2, u"d.xhtml", 1000)});
    EXPECT_EQ(progress.WaitUntilStarted(), std::nullopt);
    EXPECT_FALSE(progress.WaitForPackageFiles());
}

}  // namespace
