#pragma once
// Whether whoever runs a conversion wants it to stop: polled between members of the archive and
// between chapters, from any thread. It wraps a flag (a signal handler's) or a callback (a
// caller of the library's C interface); the default never asks to stop.

#include <atomic>

class StopCheck {
public:
    StopCheck() = default;
    explicit StopCheck(const std::atomic<bool>* flag) : flag_(flag) {}
    // The callback asks to stop by returning non-zero; it is called with userData, from any of
    // the conversion's threads, and must be safe to call from several at once.
    StopCheck(int (*callback)(void*), void* userData) : callback_(callback), userData_(userData) {}

    bool Requested() const {
        if (flag_ && flag_->load(std::memory_order_relaxed)) return true;
        return callback_ && callback_(userData_) != 0;
    }

private:
    const std::atomic<bool>* flag_ = nullptr;
    int (*callback_)(void*) = nullptr;
    void* userData_ = nullptr;
};
