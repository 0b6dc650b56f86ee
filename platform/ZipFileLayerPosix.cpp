/*
 * Serves minizip's stream calls from C stdio: the opaque stream pointer is a FILE*, so each call
 * casts it back and leaves position, buffering and error state to the C library.
 */
#include <cstdio>

#include "platform/NativePath.h"
#include "platform/ZipFileStream.h"

// The e in the mode sets close-on-exec, so a child program does not inherit the open book. A null
// from fopen passes through as the failure value.
voidpf OpenZipStream(std::u16string_view path) {
    // The book is the user's own file, named exactly.
    return std::fopen(ToNativePath(path).c_str(), "rbe");
}

uLong ReadZipStream(voidpf stream, void* buffer, uLong size) {
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}

ZPOS64_T TellZipStream(voidpf stream) {
    off_t pos = ftello(static_cast<FILE*>(stream));
    return pos < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(pos);
}

long SeekZipStream(voidpf stream, ZPOS64_T offset, int origin) {
    int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    return fseeko(static_cast<FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

int CloseZipStream(voidpf stream) { return std::fclose(static_cast<FILE*>(stream)); }

int ZipStreamError(voidpf stream) { return std::ferror(static_cast<FILE*>(stream)); }
