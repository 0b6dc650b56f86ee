#include "assembly/ChapterWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Slot {
    bool done = false;
    std::u16string text;
    std::exception_ptr error;
};

// The shared state of one run: which chapter is claimed next, which is delivered next, and the
// ring of finished texts between them. Guarded by mutex.
class OrderedWork {
public:
    OrderedWork(std::size_t count, std::size_t window, std::span<const std::uint64_t> sizes,
                const std::function<std::u16string(std::size_t)>& convert)
        : count_(count), window_(window), sizes_(sizes), slots_(window), convert_(convert) {}

    // A worker's life: claim the next chapter while the window allows, convert it, file it.
    void Work() {
        while (true) {
            std::size_t i;
            bool passOn;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                roomFreed_.wait(lock, [&] { return stop_ || next_ >= count_ || HasRoom(); });
                --idle_;
                if (stop_ || next_ >= count_) return;
                i = next_++;
                bytesAhead_ += Size(i);
                // Whoever frees room wakes one worker; when there is room for more, that one wakes the next.
                passOn = idle_ > 0 && next_ < count_ && HasRoom();
            }
            if (passOn) roomFreed_.notify_one();
            Slot slot;
            try {
                slot.text = convert_(i);
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done = true;
            bool awaited;
            {
                std::lock_guard lock(mutex_);
                slots_[i % window_] = std::move(slot);
                awaited = i == delivered_;  // the only text the delivering thread ever waits for
            }
            if (awaited) textDone_.notify_one();
        }
    }

    // The text of chapter i, once it is done; i must be the next to deliver.
    std::u16string Take(std::size_t i) {
        Slot slot;
        bool room;
        {
            std::unique_lock lock(mutex_);
            textDone_.wait(lock, [&] { return slots_[i % window_].done; });
            slot = std::move(slots_[i % window_]);
            slots_[i % window_] = Slot{};
            delivered_ = i + 1;
            bytesAhead_ -= Size(i);
            room = idle_ > 0 && next_ < count_ && HasRoom();
        }
        if (room) roomFreed_.notify_one();
        if (slot.error) std::rethrow_exception(slot.error);
        return std::move(slot.text);
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        roomFreed_.notify_all();
    }

private:
    std::uint64_t Size(std::size_t i) const { return i < sizes_.size() ? sizes_[i] : 0; }

    // Whether chapter next_ may be begun now. The next to deliver always may: everything waits for it.
    bool HasRoom() const {
        if (next_ >= delivered_ + window_) return false;
        return next_ == delivered_ || bytesAhead_ + Size(next_) <= kMaxChapterBytesAhead;
    }

    const std::size_t count_, window_;
    const std::span<const std::uint64_t> sizes_;
    std::vector<Slot> slots_;
    const std::function<std::u16string(std::size_t)>& convert_;
    std::mutex mutex_;
    std::condition_variable roomFreed_, textDone_;
    std::size_t next_ = 0, delivered_ = 0;
    unsigned idle_ = 0;             // workers waiting for room
    std::uint64_t bytesAhead_ = 0;  // sizes of the chapters begun and not yet delivered
    bool stop_ = false;
};

// Stops and joins the workers on every way out of a run.
class WorkerThreads {
public:
    explicit WorkerThreads(OrderedWork& work) : work_(work) {}
    ~WorkerThreads() {
        work_.Stop();
        for (std::thread& t : threads_) t.join();
    }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts up to n workers; as many as the system allows.
    std::size_t Start(unsigned n) {
        try {
            while (threads_.size() < n) threads_.emplace_back([this] { work_.Work(); });
        } catch (const std::system_error&) {}
        return threads_.size();
    }

private:
    OrderedWork& work_;
    std::vector<std::thread> threads_;
};

}  // namespace

unsigned ChapterWorkerCount(unsigned wanted) {
    return std::clamp(wanted ? wanted : std::thread::hardware_concurrency(), 1u, 8u);
}

unsigned ChapterWorkersFor(unsigned allowed, std::uint64_t chapterBytes) {
    const std::uint64_t paying = chapterBytes / kChapterBytesPerWorker;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(paying, 1, std::max(allowed, 1u)));
}

void ConvertChaptersInOrder(std::size_t count, unsigned workers,
                            const std::function<std::u16string(std::size_t)>& convert,
                            const std::function<void(std::size_t, std::u16string&&)>& deliver,
                            std::span<const std::uint64_t> sizes) {
    if (workers > 1 && count > 1) {
        OrderedWork work(count, 2 * std::size_t{workers}, sizes, convert);
        WorkerThreads threads(work);
        // A thread without a chapter of its own would only cost its start.
        if (threads.Start(static_cast<unsigned>(std::min<std::size_t>(workers, count))) > 0) {
            for (std::size_t i = 0; i < count; ++i) deliver(i, work.Take(i));
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i) deliver(i, convert(i));
}
