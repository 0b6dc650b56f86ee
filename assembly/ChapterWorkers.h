#pragma once
// Chapters converted side by side on the machine's cores and handed on in reading order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// How many threads convert chapters: as many as wanted (one per core when 0 is wanted), at least
// one and at most eight.
unsigned ChapterWorkerCount(unsigned wanted = 0);

// A thread converts about this many bytes of chapter files before it has paid for its start (the
// start itself, its memory arena, the hand-offs); fewer bytes per thread make the book slower.
inline constexpr std::uint64_t kChapterBytesPerWorker = 512u << 10;

// How many of `allowed` workers pay for chapter files of chapterBytes in all: one per
// kChapterBytesPerWorker, at least one (which is the calling thread alone).
unsigned ChapterWorkersFor(unsigned allowed, std::uint64_t chapterBytes);

// Of the chapters' sizes, how many bytes may be in work or waiting at once beyond the chapter
// delivered next: a few huge chapters are then converted one after the other rather than side by
// side, so that memory is bounded by the largest chapter rather than by the sum of those in work.
inline constexpr std::uint64_t kMaxChapterBytesAhead = 32u << 20;

// Calls convert(i) for every i below count on up to `workers` threads of its own, and
// deliver(i, text) on the calling thread in the order of i, each as soon as it and every one
// before it are done. At most 2 x workers texts are converted ahead of the one delivered last,
// and, when sizes holds a size for each chapter, no chapter is begun ahead of the next to
// deliver while those begun and not yet delivered would then hold more than
// kMaxChapterBytesAhead; that bounds the memory to a few chapters. convert must use no mutable
// state that another call of it may touch. An exception from convert or deliver ends the work: the threads are stopped
// and joined, and the exception (the first by index, for convert) reaches the caller. With one
// worker or fewer than two chapters everything runs on the calling thread.
void ConvertChaptersInOrder(std::size_t count, unsigned workers,
                            const std::function<std::u16string(std::size_t)>& convert,
                            const std::function<void(std::size_t, std::u16string&&)>& deliver,
                            std::span<const std::uint64_t> sizes = {});
