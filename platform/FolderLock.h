#pragma once
// An advisory lock that marks a work folder as in use by a live process. The lock file stands
// beside the folder, so clearing the folder never removes it; the lock ends with the process, and
// a lock released in order takes its file with it.

#include <memory>
#include <string>
#include <string_view>

class FolderLock {
public:
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Locks folder (its "<folder>.lock" beside it) without waiting; nothing when another live
    // process holds it or the lock file cannot be made.
    static std::unique_ptr<FolderLock> TryLock(std::u16string_view folder);

private:
#ifdef _WIN32
    explicit FolderLock(void* handle) : handle_(handle) {}
    void* handle_;
#else
    FolderLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
#endif
};
