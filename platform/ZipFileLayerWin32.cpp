/*
 * Lets minizip read archives through Win32 file handles. Open allocates a Stream that minizip
 * passes back to each later call, and Close frees it, so nothing may use the stream afterwards.
 * Read records failures in it for Error to report.
 */
#include "platform/ZipFileLayer.h"

#include <windows.h>

#include "platform/NativePath.h"
#include "text/Utf.h"

namespace {

// The last error of a stream is kept beside its handle for minizip's error query.
struct Stream {
    HANDLE file;
    // Set by Read and not cleared again, so a later successful read does not hide a failure.
    bool failed = false;
};

voidpf Open(voidpf, const void* name, int mode) {
    if (!name || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    std::wstring path = ToWin32Path(Utf8ToUtf16(static_cast<const char*>(name)));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // INVALID_HANDLE_VALUE is not null, so it is translated into the null that means failure to
    // minizip.
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return new Stream{file};
}

uLong Read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<Stream*>(stream);
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the end does not count as a
    // failure.
    if (!ReadFile(s->file, buffer, size, &got, nullptr)) s->failed = true;
    return got;
}

uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) {
    LARGE_INTEGER zero{}, position;
    // Moving by zero from the current position reports it without changing it.
    if (!SetFilePointerEx(static_cast<Stream*>(stream)->file, zero, &position, FILE_CURRENT))
        return static_cast<ZPOS64_T>(-1);
    return static_cast<ZPOS64_T>(position.QuadPart);
}

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    DWORD method = origin == ZLIB_FILEFUNC_SEEK_CUR   ? FILE_CURRENT
                   : origin == ZLIB_FILEFUNC_SEEK_END ? FILE_END
                                                      : FILE_BEGIN;
    LARGE_INTEGER distance;
    // Signed, so that a backward offset passed as a large unsigned number becomes negative again.
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(static_cast<Stream*>(stream)->file, distance, nullptr, method) ? 0 : -1;
}

int Close(voidpf, voidpf stream) {
    auto* s = static_cast<Stream*>(stream);
    int result = CloseHandle(s->file) ? 0 : -1;
    // The record is freed even when CloseHandle fails, so Close must not be tried twice.
    delete s;
    return result;
}

int Error(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->failed ? 1 : 0; }

}  // namespace

void FillZipFileFunctions(zlib_filefunc64_def& functions) {
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = Error;
    // The functions ignore their first argument, so there is no shared state to pass.
    functions.opaque = nullptr;
}
