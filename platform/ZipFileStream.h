#pragma once
// The system's half of the ZIP file layer (ZipFileLayerPosix.cpp, ZipFileLayerWin32.cpp): one
// archive opened for reading, behind minizip's own stream calls. ZipFileLayer.cpp hands these to
// minizip; nothing else calls them.

#include <minizip/ioapi.h>

#include <string_view>

// The archive at a core path, open for reading; nullptr when it cannot be opened.
voidpf OpenZipStream(std::u16string_view path);
uLong ReadZipStream(voidpf stream, void* buffer, uLong size);
ZPOS64_T TellZipStream(voidpf stream);                           // -1 when the position cannot be told
long SeekZipStream(voidpf stream, ZPOS64_T offset, int origin);  // origin: ZLIB_FILEFUNC_SEEK_*
int CloseZipStream(voidpf stream);
int ZipStreamError(voidpf stream);  // non-zero after a failed read
