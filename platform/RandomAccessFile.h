#pragma once
// A file opened once for reading and read at given offsets, by several threads at once: the
// members of an archive are read side by side through one handle.

#include <cstddef>
#include <cstdint>
#include <string_view>

class RandomAccessFile {
public:
    RandomAccessFile() = default;
    ~RandomAccessFile();
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // Opens an existing file (the user's path, taken exactly) for reading, shared with other
    // readers; false when it cannot be opened.
    bool Open(std::u16string_view path);
    // Reads size bytes from offset; the number read, which is less only at the end of the file
    // or on an error (-1 when nothing could be read for an error). Safe to call from several
    // threads at once.
    std::ptrdiff_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};
