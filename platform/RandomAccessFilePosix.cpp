/*
 * Reads with pread, which takes its offset in each call and leaves the descriptor's own position
 * alone, so threads share fd_ without a lock.
 */
#include "platform/RandomAccessFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/NativePath.h"

RandomAccessFile::~RandomAccessFile() {
    if (fd_ >= 0) close(fd_);
}

bool RandomAccessFile::Open(std::u16string_view path) {
    if (fd_ >= 0) close(fd_);
    fd_ = open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

std::ptrdiff_t RandomAccessFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // pread may give less than asked: if 4 of 10 bytes at offset 100 arrive, the next round asks
    // for 6 at 104.
    while (done < size) {
        std::size_t chunk = std::min<std::size_t>(size - done, SSIZE_MAX);
        ssize_t n = pread(fd_, out + done, chunk, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<std::ptrdiff_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(done);
}
