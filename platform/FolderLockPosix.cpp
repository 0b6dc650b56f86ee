#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/NativePath.h"
#include "text/Ascii.h"

namespace {

// A few rounds are plenty: each lost round means another process released the lock meanwhile.
constexpr int kLockAttempts = 8;

// True when fd is still the file at path: the holder before us removes the file as it lets go, so a
// lock taken on a file opened just before that is a lock on a file nobody else can find.
bool StillNamedBy(int fd, const std::string& path) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Paths are looked up ignoring ASCII case, so "Novel" and "novel" can name one folder: one lock
// file serves every spelling of a name, or a second process could clear a folder in use.
std::string LockPathOf(std::u16string_view folder) {
    std::string native = ToNativePath(folder);
    std::size_t name = native.find_last_of('/') + 1;
    return native.substr(0, name) + ToLowerAscii(std::string_view(native).substr(name)) + ".lock";
}

}  // namespace

FolderLock::~FolderLock() {
    // Removed while still held, so that no one can take a lock on it that another could not see.
    unlink(path_.c_str());
    close(fd_);
}

std::unique_ptr<FolderLock> FolderLock::TryLock(std::u16string_view folder, bool* heldElsewhere) {
    return LockAt(LockPathOf(folder), heldElsewhere);
}

std::unique_ptr<FolderLock> FolderLock::TryLockFile(std::u16string_view file, bool* heldElsewhere) {
    const std::string native = ToNativePath(file);
    const std::size_t name = native.find_last_of('/') + 1;
    return LockAt(native.substr(0, name) + ".plainleaf-" + native.substr(name) + ".lock", heldElsewhere);
}

std::unique_ptr<FolderLock> FolderLock::LockAt(std::string path, bool* heldElsewhere) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return nullptr;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (heldElsewhere) *heldElsewhere = errno == EWOULDBLOCK;
            close(fd);
            return nullptr;
        }
        if (StillNamedBy(fd, path)) return std::unique_ptr<FolderLock>(new FolderLock(fd, std::move(path)));
        close(fd);
    }
    if (heldElsewhere) *heldElsewhere = true;
    return nullptr;
}
