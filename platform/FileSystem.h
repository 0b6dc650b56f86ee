#pragma once
// File and folder services that the core needs, on core paths (see NativePath.h). Every lookup
// of an existing file goes through ResolveNativePath, so letter case matters no more than on
// Windows. Errors come back as values.

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NativePath.h"

// True when a file or folder exists at the path.
bool PathFileExists(std::u16string_view path);

// The path of the file or folder that path names, spelt as the file system spells it; nothing
// when there is none. Letter case is resolved through names, so that many lookups in one folder
// that nobody changes meanwhile read its listing once.
std::optional<std::u16string> FindExistingPath(std::u16string_view path, NativePathResolver& names);

// Size of the file in bytes; nothing when it cannot be examined or is not a regular file.
std::optional<std::uint64_t> GetFileSizeOf(std::u16string_view path);

// Size of the file in bytes as seen when it is opened for reading and shared with nobody;
// nothing when it cannot be opened so (missing, access denied, held open elsewhere) or is not a
// regular file.
std::optional<std::uint64_t> SizeOfFileOpenedAlone(std::u16string_view path);

// The file's bytes, at most maxBytes of them from the start; nothing when it cannot be opened
// or read, or is not a regular file.
std::optional<std::string> ReadFileBytes(std::u16string_view path, std::uint64_t maxBytes = UINT64_MAX);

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

// The process's current folder, kept by an open handle so that it can be restored exactly.
class SavedCurrentFolder {
public:
    SavedCurrentFolder();
    ~SavedCurrentFolder();
    SavedCurrentFolder(const SavedCurrentFolder&) = delete;
    SavedCurrentFolder& operator=(const SavedCurrentFolder&) = delete;
    bool Restore() const;

private:
#ifdef _WIN32
    std::u16string folder_;
#else
    int fd_;
#endif
};

bool SetCurrentFolder(std::u16string_view path);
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

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    bool CreateAt(const std::string& native);

    int fd_ = -1;
#endif
    bool readOnly_ = false;
    std::optional<std::time_t> writeTime_;
};

// Why a file could not be written.
enum class FileErrorCause { None, AccessDenied, SharingViolation, BadPath, DiskFull, TooManyOpenFiles, Generic };

// Writes bytes as the whole new content of a file. The bytes go to a new file beside it that
// replaces the target only once it is completely written and flushed, so a failure leaves an
// existing target as it was; an existing target keeps its permissions.
FileErrorCause ReplaceFileContents(std::u16string_view path, std::string_view bytes);

// The same for content given in pieces, written one after the other without joining them first.
FileErrorCause ReplaceFileContents(std::u16string_view path, std::initializer_list<std::string_view> pieces);

// The new content of a file, written piece by piece as it becomes known: the pieces go to a new
// file beside the target, which replaces it on Commit, so an existing target stays as it was
// until then. Without a successful Commit the new file is removed when the object goes.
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

private:
    // What each system does: one write, and the flush and move into place.
    FileErrorCause WritePiece(std::string_view bytes);
    FileErrorCause Finish();
    void Discard();

    FileErrorCause failure_ = FileErrorCause::None;
    bool hasExisting_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
    std::wstring target_, temp_;
#else
    int fd_ = -1;
    unsigned existingMode_ = 0;
    std::string target_, temp_, folder_;
#endif
};

// Bytes free for an unprivileged user on the file system that holds path; nothing if unknown.
std::optional<std::uint64_t> GetFreeSpace(std::u16string_view path);

// The time of a local calendar date and time (as DOS file times are recorded).
std::time_t LocalTimeToTime(int year, int month, int day, int hour, int minute, int second);

// The folder for work folders, made when missing; empty when it cannot be made. On Windows
// %LOCALAPPDATA%\Plainleaf\work; elsewhere $XDG_CACHE_HOME/plainleaf, else
// $HOME/.cache/plainleaf (mode 0700), empty when neither gives an absolute path.
std::u16string GetWorkRoot();
