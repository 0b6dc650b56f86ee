#pragma once
// An advisory lock that marks a work folder, or a text being written, as in use by a live process. The lock file stands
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
    // process holds it (then *heldElsewhere, when given, becomes true) or the lock file cannot be
    // made. Letter case does not tell two work folders apart (paths in the core are Windows paths).
    static std::unique_ptr<FolderLock> TryLock(std::u16string_view folder, bool* heldElsewhere = nullptr);
    // The same for a file the user names, taken exactly, so that two processes never write it at
    // once. Its lock file is ".plainleaf-<name>.lock" beside it, a name of the program's own, so
    // that no file of the user's is ever taken for a lock and removed with it.
    static std::unique_ptr<FolderLock> TryLockFile(std::u16string_view file, bool* heldElsewhere = nullptr);

private:
#ifdef _WIN32
    explicit FolderLock(void* handle) : handle_(handle) {}
    void* handle_;
#else
    static std::unique_ptr<FolderLock> LockAt(std::string path, bool* heldElsewhere);
    FolderLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
#endif
};
