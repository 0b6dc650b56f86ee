#pragma once
// The boundary between the core's paths and the file system's.
//
// The core builds paths as Windows does: UTF-16 text in which both '\' and '/' separate folders.
// Here they become native paths: UTF-8, '/' only, "." and ".." steps resolved in the text (a ".."
// never climbs above the root or above the start of a relative path).

#include <optional>
#include <string>
#include <string_view>

// The native form of a core path.
std::string ToNativePath(std::u16string_view path);

// The core form of a native path; nothing when its bytes are not UTF-8 (such a name cannot be
// represented in UTF-16 and back, so it must not stand for some other file).
std::optional<std::u16string> FromNativePath(std::string_view native);

// Windows finds "Oebps/Content.opf" when the file is "OEBPS/content.opf", and books made there
// rely on it. Gives the existing native path that the given one names: the exact path when it
// exists, else each missing component matched without regard to ASCII letter case. Components
// that match nothing are kept as written, so the result may name nothing.
std::string ResolveNativePath(std::string_view native);

// True when path, with "." and ".." resolved, lies inside folder (or is the folder itself).
bool IsPathInsideFolder(std::u16string_view path, std::u16string_view folder);
