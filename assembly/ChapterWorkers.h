#pragma once
// Chapters converted side by side on the machine's cores and handed on in reading order.

#include <cstddef>
#include <functional>
#include <string>

// How many threads convert chapters: one per core, at least one and at most eight.
unsigned ChapterWorkerCount();

// Calls convert(i) for every i below count on up to `workers` threads of its own, and
// deliver(i, text) on the calling thread in the order of i, each as soon as it and every one
// before it are done. At most 2 x workers texts are converted ahead of the one delivered last,
// which bounds the memory to a few chapters. convert must use no mutable state that another call
// of it may touch. An exception from convert or deliver ends the work: the threads are stopped
// and joined, and the exception (the first by index, for convert) reaches the caller. With one
// worker or fewer than two chapters everything runs on the calling thread.
void ConvertChaptersInOrder(std::size_t count, unsigned workers,
                            const std::function<std::u16string(std::size_t)>& convert,
                            const std::function<void(std::size_t, std::u16string&&)>& deliver);
