/*
 * Lets minizip read archives through C stdio. Open returns a FILE pointer that minizip passes back
 * as the stream of each later call, until Close ends its life.
 */
#include "platform/ZipFileLayer.h"

#include <cstdio>

#include "platform/NativePath.h"
#include "text/Utf.h"

namespace {

voidpf Open(voidpf, const void* name, int mode) {
    // The masked bits must be exactly the read mode; a request to read and write is refused too.
    if (!name || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // The book is the user's own file, named exactly.
    std::string native = ToNativePath(Utf8ToUtf16(static_cast<const char*>(name)));
    // The "e" keeps the descriptor from being inherited by programs started with exec.
    return std::fopen(native.c_str(), "rbe");
}

// A short count means the end or a failure; Error tells which.
uLong Read(voidpf, voidpf stream, void* buffer, uLong size) {
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}

uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) {
    off_t pos = ftello(static_cast<FILE*>(stream));
    return pos < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(pos);
}

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    // The offset arrives unsigned; a backward step of 4 comes as 2^64 - 4 and turns into -4 in the
    // cast.
    return fseeko(static_cast<FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

int Close(voidpf, voidpf stream) { return std::fclose(static_cast<FILE*>(stream)); }

int Error(voidpf, voidpf stream) { return std::ferror(static_cast<FILE*>(stream)); }

}  // namespace

void FillZipFileFunctions(zlib_filefunc64_def& functions) {
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = Error;
    functions.opaque = nullptr;
}
