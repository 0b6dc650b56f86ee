#include "platform/ZipFileLayer.h"

#include "platform/ZipFileStream.h"
#include "text/Utf.h"

namespace {

// Books are only ever read: a request to write or create an archive opens nothing.
voidpf Open(voidpf, const void* name, int mode) {
    if (!name || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return OpenZipStream(Utf8ToUtf16(static_cast<const char*>(name)));
}

uLong Read(voidpf, voidpf stream, void* buffer, uLong size) { return ReadZipStream(stream, buffer, size); }

uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) { return TellZipStream(stream); }

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) { return SeekZipStream(stream, offset, origin); }

int Close(voidpf, voidpf stream) { return CloseZipStream(stream); }

int Error(voidpf, voidpf stream) { return ZipStreamError(stream); }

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
