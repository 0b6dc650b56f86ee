/*
 * Reads through one handle with ReadFile, in pieces, until the request is filled or the file ends.
 */
#include "platform/RandomAccessFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/NativePath.h"

RandomAccessFile::~RandomAccessFile() {
    if (handle_) CloseHandle(handle_);
}

bool RandomAccessFile::Open(std::u16string_view path) {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
    HANDLE file = CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure by INVALID_HANDLE_VALUE, which is never stored: null alone means
    // that no file is open.
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = file;
    return true;
}

std::ptrdiff_t RandomAccessFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // A read that names its offset leaves every other thread's reads alone.
        OVERLAPPED at{};
        std::uint64_t position = offset + done;
        // The 64-bit position is split in two: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        // ReadFile counts in 32 bits, so a piece is at most 1 GiB; 3 GiB take at least three
        // reads.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30)), got = 0;
        if (!ReadFile(handle_, out + done, chunk, &got, &at)) {
            // A read that starts at the end of the file fails with this code: it counts as the
            // end, not as an error.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return done ? static_cast<std::ptrdiff_t>(done) : -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<std::ptrdiff_t>(done);
}
