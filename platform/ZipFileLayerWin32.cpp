/*
 * Serves minizip's stream calls from Win32 file handles, the opaque stream pointer being a
 * heap-allocated Stream. OpenZipStream creates it, and reading, telling and seeking all work on
 * the handle's own file position. CloseZipStream must come last, since it frees the object.
 */
#include <windows.h>

#include "platform/NativePath.h"
#include "platform/ZipFileStream.h"

namespace {

// The last error of a stream is kept beside its handle for minizip's error query.
struct Stream {
    HANDLE file;
    // Set by a failed read and not cleared by later successful ones, so ZipStreamError goes on
    // reporting it until the stream is closed.
    bool failed = false;
};

}  // namespace

voidpf OpenZipStream(std::u16string_view path) {
    HANDLE file = CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return new Stream{file};
}

uLong ReadZipStream(voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<Stream*>(stream);
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with got at 0, so running out of bytes does not
    // count as an error.
    if (!ReadFile(s->file, buffer, size, &got, nullptr)) s->failed = true;
    return got;
}

ZPOS64_T TellZipStream(voidpf stream) {
    LARGE_INTEGER zero{}, position;
    if (!SetFilePointerEx(static_cast<Stream*>(stream)->file, zero, &position, FILE_CURRENT))
        return static_cast<ZPOS64_T>(-1);
    return static_cast<ZPOS64_T>(position.QuadPart);
}

long SeekZipStream(voidpf stream, ZPOS64_T offset, int origin) {
    DWORD method = origin == ZLIB_FILEFUNC_SEEK_CUR   ? FILE_CURRENT
                   : origin == ZLIB_FILEFUNC_SEEK_END ? FILE_END
                                                      : FILE_BEGIN;
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(static_cast<Stream*>(stream)->file, distance, nullptr, method) ? 0 : -1;
}

int CloseZipStream(voidpf stream) {
    auto* s = static_cast<Stream*>(stream);
    int result = CloseHandle(s->file) ? 0 : -1;
    delete s;
    return result;
}

int ZipStreamError(voidpf stream) { return static_cast<Stream*>(stream)->failed ? 1 : 0; }
