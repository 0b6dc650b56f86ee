/*
 * Runs numbered chapters through ConvertChaptersInOrder and checks what comes out: the order, the
 * thread of delivery, how far and how heavily the work runs ahead, and what happens on an
 * exception. Each run takes two callbacks: one converts and may run on several threads at once,
 * the other takes the finished texts in order on the calling thread. That is why counters touched
 * while converting are atomic, while those touched only on delivery are plain variables. Two
 * further tests cover the choice of the worker count and the busy hooks, which are tied to one
 * thread.
 */
#include "assembly/ChapterWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/BusyIndicator.h"

namespace {

// The letter comes from the index, so neighbours always differ, but it repeats after 26: chapters
// 1 and 27 are both "chapter B". Tests that need the exact place compare the index too.
std::u16string Text(std::size_t i) { return u"chapter " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)); }

// Later chapters finish first now and then, so that the hand-off has to wait for the order.
std::u16string SlowEarly(std::size_t i) {
    // Chapters 0, 7, 14 and so on take longer, so with several workers the ones after them can be
    // ready first.
    if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Text(i);
}

TEST(ChapterWorkersTest, DeliversEveryTextOnceInOrderOnTheCallingThread) {
    for (unsigned workers : {1u, 2u, 4u}) {
        // Includes no chapters at all and fewer chapters than workers.
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{60}}) {
            std::vector<std::size_t> order;
            std::vector<std::u16string> texts;
            const std::thread::id caller = std::this_thread::get_id();
            bool allOnCaller = true;
            ConvertChaptersInOrder(count, workers, SlowEarly, [&](std::size_t i, std::u16string&& text) {
                allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
                order.push_back(i);
                texts.push_back(std::move(text));
            });
            ASSERT_EQ(order.size(), count) << workers << " workers";
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(order[i], i);
                EXPECT_EQ(texts[i], Text(i));
            }
            EXPECT_TRUE(allOnCaller);
        }
    }
}

TEST(ChapterWorkersTest, ConvertsNoFurtherAheadThanTheWindow) {
    std::atomic<std::size_t> started{0};
    std::size_t aheadAtMost = 0;
    ConvertChaptersInOrder(
        40, 2,
        [&](std::size_t i) {
            ++started;
            return Text(i);
        },
        [&](std::size_t i, std::u16string&&) {
            // Holding up the first delivery gives the workers time to run as far ahead as they are
            // let, so a missing limit would show.
            if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Chapters started beyond the one being delivered: if five have started when chapter 0
            // arrives, 5 - (0 + 1) = 4 are ahead, the most allowed.
            aheadAtMost = std::max(aheadAtMost, started.load() - (i + 1));
        });
    EXPECT_LE(aheadAtMost, 4u) << "two workers may run four chapters ahead";
}

// Large chapters are not converted side by side, whatever the window would allow.
TEST(ChapterWorkersTest, KeepsTheBytesInWorkWithinTheirBound) {
    struct Case {
        std::uint64_t size;
        std::size_t mostAtOnce;
    };
    const Case cases[] = {
        {kMaxChapterBytesAhead, 1},          // only the chapter delivered next
        {kMaxChapterBytesAhead / 2 + 1, 1},  // two would overrun the bound
        {kMaxChapterBytesAhead / 3, 3},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint64_t> sizes(12, c.size);
        std::atomic<std::size_t> running{0}, mostAtOnce{0};
        std::size_t delivered = 0;
        ConvertChaptersInOrder(
            sizes.size(), 4,
            [&](std::size_t i) {
                std::size_t now = ++running;
                // Raises the shared maximum without a lock. A failed exchange reloads `seen`, so
                // the loop ends as soon as another thread has stored a value at least as high.
                for (std::size_t seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {}
                // Keeps each conversion going long enough for others to overlap with it if they
                // are let in.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                --running;
                return Text(i);
            },
            [&](std::size_t, std::u16string&&) { ++delivered; }, sizes);
        EXPECT_EQ(delivered, sizes.size());
        EXPECT_LE(mostAtOnce.load(), c.mostAtOnce) << "chapters of " << c.size << " bytes";
    }
}

// A failure anywhere ends the run with the failure, and no worker outlives the call.
TEST(ChapterWorkersTest, PassesTheFirstFailureOnAndStops) {
    for (unsigned workers : {1u, 2u}) {
        std::atomic<std::size_t> converted{0};
        std::vector<std::size_t> delivered;
        EXPECT_THROW(ConvertChaptersInOrder(
                         1000, workers,
                         [&](std::size_t i) {
                             ++converted;
                             if (i == 5 || i == 9) throw std::bad_alloc();
                             return Text(i);
                         },
                         [&](std::size_t i, std::u16string&&) { delivered.push_back(i); }),
                     std::bad_alloc);
        // Chapter 9 may fail before 5 does, yet everything before 5 must still be delivered, and
        // nothing after it.
        EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
        // A loose limit, as the number already started when the failure is met depends on timing;
        // it only has to be far from 1000.
        EXPECT_LT(converted.load(), 20u);

        converted = 0;
        EXPECT_THROW(ConvertChaptersInOrder(
                         1000, workers,
                         [&](std::size_t i) {
                             ++converted;
                             return Text(i);
                         },
                         [&](std::size_t i, std::u16string&&) {
                             // Here the receiving side fails, on the calling thread, and that has
                             // to stop the workers just the same.
                             if (i == 3) throw std::runtime_error("full");
                         }),
                     std::runtime_error);
        EXPECT_LT(converted.load(), 20u);
    }
}

// A thread more only for each full share of chapter bytes, never beyond what is allowed, and
// always the calling thread.
TEST(ChapterWorkersTest, TakesAWorkerPerShareOfChapterBytes) {
    // Full shares are counted, rounded down, then held between 1 and `allowed`: 2 * share - 1
    // bytes give one worker, 5 * share + 7 give five, 100 * share with eight allowed give eight.
    // With none allowed there is still one.
    constexpr std::uint64_t share = kChapterBytesPerWorker;
    const struct {
        unsigned allowed;
        std::uint64_t bytes;
        unsigned workers;
    } cases[] = {{8, 0, 1},           {8, share - 1, 1},     {8, 2 * share - 1, 1},
                 {8, 2 * share, 2},   {8, 5 * share + 7, 5}, {8, 100 * share, 8},
                 {3, 100 * share, 3}, {0, 100 * share, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ChapterWorkersFor(c.allowed, c.bytes), c.workers) << c.allowed << " allowed, " << c.bytes << " bytes";
}

int g_busyCalls = 0;
void CountBusy() { ++g_busyCalls; }

// A dialog's wait cursor belongs to its thread: the workers' scopes leave it alone.
TEST(ChapterWorkersTest, BusyHooksRunOnlyOnTheThreadThatSetThem) {
    // The destructor takes the hooks off again even if the test is left by an exception, so they
    // do not reach later tests.
    struct Hooks {
        Hooks() { SetBusyHooks(CountBusy, CountBusy); }
        ~Hooks() { SetBusyHooks(nullptr, nullptr); }
    } hooks;
    g_busyCalls = 0;
    ConvertChaptersInOrder(
        8, 2,
        [](std::size_t i) {
            BusyScope busy;
            return Text(i);
        },
        [](std::size_t, std::u16string&&) {});
    // A scope opened on this thread would be counted, so zero also means that with two workers no
    // chapter was converted on the calling thread.
    EXPECT_EQ(g_busyCalls, 0);
    { BusyScope busy; }
    // One call on entering the scope and one on leaving it, which shows that the hooks were still
    // set and the zero above was no accident.
    EXPECT_EQ(g_busyCalls, 2);
}

}  // namespace
