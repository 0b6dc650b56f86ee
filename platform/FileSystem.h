#pragma once
// File and folder services that the core needs, on core paths (see NativePath.h). A path inside
// a book is looked up through ResolveNativePath, so letter case matters no more than on Windows;
// the user's own paths (the book, its text) are taken exactly, as the system takes them. Errors
// come back as values.

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NativePath.h"

// How a lookup treats ASCII letter case. Books made on Windows name their own files in any case
// and rely on being read there; the user's own files are named exactly, and "Notes.txt" is not
// "notes.txt" where the file system tells them apart. On Windows both are the file system's rule.
enum class LetterCase { AsWindows, Exact };

// True when a file or folder exists at the path.
bool PathFileExists(std::u16string_view path, LetterCase letterCase = LetterCase::AsWindows);

// The path of the file or folder that path names, spelt as the file system spells it; nothing
// when there is none. Letter case is resolved through names, so that many lookups in one folder
// that nobody changes meanwhile read its listing once.
std::optional<std::u16string> FindExistingPath(std::u16string_view path, NativePathResolver& names);

// Size of the file in bytes; nothing when it cannot be examined or is not a regular file.
std::optional<std::uint64_t> GetFileSizeOf(std::u16string_view path, LetterCase letterCase = LetterCase::AsWindows);

// Size of the file in bytes as seen when it is opened for reading and shared with nobody;
// nothing when it cannot be opened so (missing, access denied, held open elsewhere) or is not a
// regular file. The path is the user's, taken exactly.
std::optional<std::uint64_t> SizeOfFileOpenedAlone(std::u16string_view path);

// The file's bytes, at most maxBytes of them from the start; nothing when it cannot be opened
// or read, or is not a regular file.
std::optional<std::string> ReadFileBytes(std::u16string_view path, std::uint64_t maxBytes = UINT64_MAX,
                                         LetterCase letterCase = LetterCase::AsWindows);
// The same for a file that holds at most maxBytes; nothing, and nothing read, for a larger one.
std::optional<std::string> ReadWholeFile(std::u16string_view path, std::uint64_t maxBytes,
                                         LetterCase letterCase = LetterCase::AsWindows);

// What stands at a path the user gave (taken exactly; a symbolic link is followed). A stream is
// a character device, a FIFO or a socket: written into where it is, never replaced.
enum class FileKind { Missing, Regular, Folder, Stream, BlockDevice, Unknown };
FileKind KindOfFile(std::u16string_view path);

// True when both paths (taken exactly, links followed) name one existing file: the same device
// and inode, on Windows the same volume and file ID. Different names, links and letter case on
// a file system that ignores it do not hide a file from itself.
bool IsSameFile(std::u16string_view a, std::u16string_view b);

struct FolderEntry {
    std::u16string name;
    bool isFolder = false;
};

// The entries of a folder in the file system's order ("." and ".." left out, and names that are
// not UTF-8 too); nothing when it cannot be listed. Symbolic links are listed as files.
std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view path);

// Creates one folder whose parent exists (mode 0700 when private); true when it exists afterwards.
bool CreateFolder(std::u16string_view path, bool isPrivate = false);

// The same, with the existing names looked up through resolver and the new one noted in it.
bool CreateFolder(std::u16string_view path, NativePathResolver& resolver);

// Removes a folder and everything below it, permanently. A symbolic link is removed, never followed.
bool RemoveFolderTree(std::u16string_view path);

// Gives the folder at from the name to (the user's paths, exact), in one step: true when done.
// Nothing that exists at to is replaced (on Linux an empty folder may be: rename(2) does that).
bool MoveFolderIntoPlace(std::u16string_view from, std::u16string_view to);

std::u16string GetCurrentFolder();

// The path itself when it is absolute, else the current folder's path joined with it: the same
// file after the current folder has changed.
std::u16string AbsolutePath(std::u16string_view path);

// One file written by the archive extraction. Created like CreateFileW with CREATE_ALWAYS: an
// existing file is replaced, unless it is read-only, which Windows refuses to open for writing.
class ExtractedFile {
public:
    ExtractedFile() = default;
    ~ExtractedFile();
    ExtractedFile(const ExtractedFile&) = delete;
    ExtractedFile& operator=(const ExtractedFile&) = delete;

    bool Create(std::u16string_view path);
    // The same, with the existing names looked up through resolver and the new one noted in it.
    bool Create(std::u16string_view path, NativePathResolver& resolver);
    bool Write(const void* data, std::size_t size);
    // Applied when the file is closed: no write bits for a read-only file, and its write time.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void SetWriteTime(std::time_t when) { writeTime_ = when; }
    void Close();
    // Closes the file and removes it: what was written must not be read as if it were whole.
    void Remove();

private:
#ifdef _WIN32
    void* handle_ = nullptr;
    std::wstring path_;
#else
    bool CreateAt(const std::string& native, bool knownMissing = false);

    int fd_ = -1;
    std::string path_;
#endif
    bool readOnly_ = false;
    std::optional<std::time_t> writeTime_;
};

// Why a file could not be written. Interrupted: a signal to stop came while the target was being
// opened or written (a FIFO waiting for its reader, a full pipe).
enum class FileErrorCause {
    None,
    AccessDenied,
    SharingViolation,
    BadPath,
    DiskFull,
    TooManyOpenFiles,
    Generic,
    Interrupted
};

// Writes bytes as the whole new content of a file. The bytes go to a new file beside it that
// replaces the target only once it is completely written and flushed, so a failure leaves an
// existing target as it was; an existing target keeps its permissions. The path is the user's,
// taken exactly; a link as its last step is written through. A stream (KindOfFile) is opened
// and written where it is instead, as every program writes to a device or a FIFO: it cannot be
// taken back, so a failure may leave part of the bytes in it. A block device is refused.
FileErrorCause ReplaceFileContents(std::u16string_view path, std::string_view bytes);

// The same for content given in pieces, written one after the other without joining them first.
FileErrorCause ReplaceFileContents(std::u16string_view path, std::initializer_list<std::string_view> pieces);

// The new content of a file, written piece by piece as it becomes known: the pieces go to a new
// file beside the target, which replaces it on Commit, so an existing target stays as it was
// until then. Without a successful Commit the new file is removed when the object goes. The new
// file is locked while it lives, so that RemoveStalePartFiles can tell it from one whose writer
// died. A stream target is written in place (see ReplaceFileContents).
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Checks the target as ReplaceFileContents does and makes the new file beside it.
    FileErrorCause Open(std::u16string_view path);
    // The first failure of Open or Write stays the answer of every later Write and of Commit.
    FileErrorCause Write(std::string_view bytes);
    FileErrorCause Commit();
    // Whether what is written goes straight into the target and cannot be taken back.
    bool WritesInPlace() const { return inPlace_; }

private:
    // What each system does: one write, and the flush and move into place.
    FileErrorCause WritePiece(std::string_view bytes);
    FileErrorCause Finish();
    void Discard();

    FileErrorCause failure_ = FileErrorCause::None;
    bool hasExisting_ = false;
    bool inPlace_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
    std::wstring target_, temp_;
#else
    int fd_ = -1;
    unsigned existingMode_ = 0;
    std::string target_, temp_;
#endif
};

// A file that only grows, line by line, for records that must survive their writer being
// killed: each Append is one write at the end of the file (O_APPEND; FILE_APPEND_DATA on
// Windows), so writers that share the file never interleave within a line, and what was
// appended is in the file as soon as Append returns. The path is the user's, taken exactly.
class AppendingFile {
public:
    AppendingFile() = default;
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    // Opens the file, making it when it is missing (its folder must exist).
    FileErrorCause Open(std::u16string_view path);
    bool Append(std::string_view bytes);

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Removes the new files that ReplacementFile left in folder when its process died before it could
// (".plainleaf-*.part"): only those that no live writer holds and that have not changed for a few
// seconds, so that a writer on another process or machine never loses its file.
void RemoveStalePartFiles(std::u16string_view folder);

// Bytes free for an unprivileged user on the file system that holds path; nothing if unknown.
std::optional<std::uint64_t> GetFreeSpace(std::u16string_view path);

// The time of a local calendar date and time (as DOS file times are recorded).
std::time_t LocalTimeToTime(int year, int month, int day, int hour, int minute, int second);

// The folder for work folders, made when missing; empty when it cannot be made, with the reason
// in failure when given (the folder and the system's words). On Windows
// %LOCALAPPDATA%\Plainleaf\work; elsewhere $XDG_CACHE_HOME/plainleaf, else
// $HOME/.cache/plainleaf (mode 0700), empty when neither gives an absolute path.
std::u16string GetWorkRoot(std::u16string* failure = nullptr);
