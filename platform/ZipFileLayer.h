#pragma once
// The file layer under minizip: archives are opened by core path (UTF-8 encoded in the name that
// minizip hands through), read-only, and through the same letter-case rules as every other file.

#include <minizip/ioapi.h>

// Fills minizip's 64-bit file functions with ours.
void FillZipFileFunctions(zlib_filefunc64_def& functions);
