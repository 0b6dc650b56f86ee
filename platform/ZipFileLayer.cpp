#include "platform/ZipFileLayer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/RandomAccessFile.h"

namespace {

// A jump (to a local header, to the directory) reads a small block; reading on from the end of a
// block, or back from its start as the search for the end record does, doubles it each time. Two
// blocks are kept, so that walking the directory and checking each member's local header do not
// push each other out.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = 256 * 1024;

struct Block {
    std::unique_ptr<char[]> bytes{new char[kLargestBlock]};
    std::uint64_t start = 0;
    std::size_t length = 0;
    std::size_t size = kFirstBlock;  // what the last read asked for

    bool Holds(std::uint64_t position) const { return position >= start && position - start < length; }
    bool EndsAt(std::uint64_t position) const { return length > 0 && position == start + length; }
    bool StartsWithin(std::uint64_t position, std::size_t wanted) const {
        return length > 0 && position < start && position + wanted >= start;
    }
};

struct Stream {
    Stream(const RandomAccessFile* f, std::uint64_t bytes) : file(f), size(bytes) {}

    const RandomAccessFile* file;
    std::uint64_t size;
    std::uint64_t position = 0;
    Block blocks[2];
    int lastUsed = 0;
    bool failed = false;

    // Reads a block that holds position into whichever block it continues, else the one used less lately.
    const Block* Fill(std::size_t wanted) {
        int chosen = 1 - lastUsed;
        bool onward = false, backward = false;
        for (int i = 0; i < 2 && !onward && !backward; ++i) {
            onward = blocks[i].EndsAt(position);
            backward = blocks[i].StartsWithin(position, wanted);
            if (onward || backward) chosen = i;
        }
        Block& block = blocks[chosen];
        block.size = onward || backward ? std::min(block.size * 2, kLargestBlock) : kFirstBlock;
        std::uint64_t from = position;
        if (backward) {
            // Ending where the request ends, so that all of it comes from this one block.
            const std::uint64_t end = std::min<std::uint64_t>(position + wanted, size);
            from = std::min(position, end > block.size ? end - block.size : 0);
        }
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(block.size, size - from));
        const std::ptrdiff_t got = file->ReadAt(from, block.bytes.get(), length);
        block.start = from;
        block.length = got < 0 ? 0 : static_cast<std::size_t>(got);
        if (got < 0) failed = true;
        lastUsed = chosen;
        return block.Holds(position) ? &block : nullptr;
    }

    const Block* Holding() {
        for (int i = 0; i < 2; ++i)
            if (blocks[i].Holds(position)) {
                lastUsed = i;
                return &blocks[i];
            }
        return nullptr;
    }

    uLong Read(void* buffer, uLong wanted) {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < wanted && position < size) {
            const std::size_t left = wanted - done;
            const Block* block = Holding();
            if (!block && left >= kLargestBlock) {
                // More than a block goes straight into the caller's buffer.
                const std::ptrdiff_t got = file->ReadAt(position, out + done, left);
                if (got < 0) failed = true;
                if (got <= 0) break;
                done += static_cast<std::size_t>(got);
                position += static_cast<std::uint64_t>(got);
                continue;
            }
            if (!block && !(block = Fill(left))) break;
            const std::size_t offset = static_cast<std::size_t>(position - block->start);
            const std::size_t n = std::min(left, block->length - offset);
            std::memcpy(out + done, block->bytes.get() + offset, n);
            done += n;
            position += n;
        }
        return static_cast<uLong>(done);
    }
};

voidpf Open(voidpf opaque, const void*, int mode) {
    // Books are only ever read: a request to write or create an archive opens nothing.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    const auto* source = static_cast<const ZipFileSource*>(opaque);
    if (!source->file) return nullptr;
    return new Stream(source->file, source->size);
}

uLong Read(voidpf, voidpf stream, void* buffer, uLong size) { return static_cast<Stream*>(stream)->Read(buffer, size); }

uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->position; }

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<Stream*>(stream);
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? s->position
                               : origin == ZLIB_FILEFUNC_SEEK_END ? s->size
                                                                  : 0;
    s->position = base + offset;  // offsets are unsigned: SEEK_END only ever comes with 0
    return 0;
}

int Close(voidpf, voidpf stream) {
    delete static_cast<Stream*>(stream);
    return 0;
}

int Error(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->failed ? 1 : 0; }

}  // namespace

void FillZipFileFunctions(zlib_filefunc64_def& functions, const ZipFileSource& source) {
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = Error;
    functions.opaque = const_cast<ZipFileSource*>(&source);
}
