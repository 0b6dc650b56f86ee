#pragma once
// The file layer under minizip: the archive is read through a RandomAccessFile that the caller
// has opened (the user's own file, read-only), with a buffer of its own. minizip reads its records
// a few bytes at a time and seeks before most of them; here a seek only moves a position, and the
// bytes come from a block read at once, so that walking the directory and checking a member's
// local header cost a read now and then rather than several system calls per member.

#include <minizip/ioapi.h>

#include <cstdint>

class RandomAccessFile;

// What minizip is to read: an open file and its size. Both must outlive the archive.
struct ZipFileSource {
    const RandomAccessFile* file = nullptr;
    std::uint64_t size = 0;
};

// Fills minizip's 64-bit file functions so that the archive it opens (whatever the name) is source.
void FillZipFileFunctions(zlib_filefunc64_def& functions, const ZipFileSource& source);
