#pragma once
// The boundary between the core's paths and the file system's.
//
// The core builds paths as Windows does: UTF-16 text in which both '\' and '/' separate folders.
// Here they become native paths: UTF-8, one separator ('/', on Windows '\'), "." and ".." steps
// resolved in the text (a ".." never climbs above the root or above the start of a relative path).
// On Windows the file system itself ignores letter case, so resolving a path leaves it as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// A native path as a key under which every spelling of one file compares equal: the path itself
// where letter case tells files apart, the path with its letters upper-cased on Windows. Give it
// paths that ResolveNativePath or a NativePathResolver gave.
std::string NativePathKey(std::string_view resolved);

// ResolveNativePath for a run of paths into folders that only this process changes meanwhile (a
// work folder being filled): each folder is read once and the names made in it are noted, so that
// filling a folder with n files takes n lookups instead of n readings of the folder. A folder that
// the run made itself is never read, and a path below folders whose names are known is resolved
// without asking the file system at all. Folders are known by their path as resolved: give one
// spelling of each folder that lies above the paths (as a work folder's path is).
class NativePathResolver {
public:
    std::string Resolve(std::string_view native);
    // A file or folder has just been made at native, a path that Resolve gave. madeFolder: a
    // folder that did not exist before, and so holds nothing yet.
    void NoteCreated(std::string_view native, bool madeFolder = false);
    // True when the names known of native's folder (read or noted) hold none for native, a path
    // that Resolve gave; false when it exists or nothing is known. Asks the file system nothing.
    bool KnownMissing(std::string_view native) const;

private:
    struct Folder {
        std::unordered_map<std::string, std::string> folded;  // folded name -> the first name that folds so
        std::unordered_set<std::string> exact;
    };
    enum class Known { Unknown, Missing, Exists };
    // The resolved path and what is known of it from the folders' names alone.
    std::pair<std::string, Known> ResolveKnown(std::string_view native);
    const Folder* Listing(const std::string& folder);
    std::unordered_map<std::string, Folder> folders_;
};

// True when path, with "." and ".." resolved, lies inside folder (or is the folder itself); on
// Windows letter case plays no part.
bool IsPathInsideFolder(std::u16string_view path, std::u16string_view folder);

// False for a single name (no separators) that the file system cannot hold as a file or folder of
// its own: on Windows a reserved device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or
// without extension, any case), a name ending in a dot or a space, or one with a control character
// or one of <>:"|?*. Everything else, and everything on other systems, is true.
bool CanFileSystemHoldName(std::u16string_view name);

// The path of an existing file for a library that opens files by char paths (OpenCC): on Linux
// the UTF-8 path; on Windows, where such a path is read in the ANSI code page, the path itself
// when it is ASCII, else its short form (8.3 names) when that is, else the ANSI form when it holds
// every character. Otherwise the UTF-8 path, which the library will then not find.
std::string PathForNarrowApis(std::u16string_view path);

#ifdef _WIN32
// The form the wide Win32 file calls take: absolute, '\' only, with the "\\?\" prefix that lifts
// the 260-character limit (and turns off the calls' own rewriting of names).
std::wstring ToWin32Path(std::u16string_view path);
#endif
