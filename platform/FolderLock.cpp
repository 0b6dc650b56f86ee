/*
 * Ties an exclusive flock to an object's lifetime: the descriptor that took the lock keeps it
 * until the destructor closes it.
 */
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/NativePath.h"

FolderLock::~FolderLock() { close(fd_); }

std::unique_ptr<FolderLock> FolderLock::TryLock(std::u16string_view folder) {
    std::string path = ToNativePath(folder) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    // The lock belongs to this one open, so a second TryLock fails even within the same process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}
