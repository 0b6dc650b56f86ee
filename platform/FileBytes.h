#pragma once
// What each system's ReadFileBytes does once it holds the open file: one buffer of the file's
// size (at most maxBytes), filled by the system's reads until one gives nothing. Only the
// platform's own files use it.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// read(buffer, count) gives the number of bytes it read, 0 at the end of the file, or nothing on
// an error. Nothing, too, when the buffer cannot be had.
template <class Read>
std::optional<std::string> ReadOpenFile(std::uint64_t size, std::uint64_t maxBytes, Read read) {
    std::string bytes;
    try {
        bytes.resize(std::min(size, maxBytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::optional<std::size_t> got = read(bytes.data() + done, bytes.size() - done);
        if (!got) return std::nullopt;
        if (*got == 0) break;
        done += *got;
    }
    bytes.resize(done);
    return bytes;
}
