#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "platform/FileBytes.h"
#include "platform/NativePath.h"
#include "text/Utf.h"

namespace {

// The system's words for an error. strerror may keep them in one buffer for every thread;
// strerror_r writes to the caller's (the GNU one gives back where its text is, the POSIX one
// fills the buffer).
[[maybe_unused]] const char* WordsOf(const char* gnu, const char*) { return gnu; }
[[maybe_unused]] const char* WordsOf(int, const char* buffer) { return buffer; }

std::string SystemWords(int err) {
    char buffer[256] = "";
    return WordsOf(strerror_r(err, buffer, sizeof buffer), buffer);
}

std::string Resolved(std::u16string_view path, LetterCase letterCase = LetterCase::AsWindows) {
    std::string native = ToNativePath(path);
    return letterCase == LetterCase::Exact ? native : ResolveNativePath(native);
}

// stat of the file that path names by the lookup rule. The exact path, when it exists, is the one
// the rule gives, and it mostly does: it is tried first, alone.
bool StatOf(std::u16string_view path, LetterCase letterCase, struct stat& st) {
    const std::string exact = ToNativePath(path);
    if (stat(exact.c_str(), &st) == 0) return true;
    return letterCase == LetterCase::AsWindows && stat(ResolveNativePath(exact).c_str(), &st) == 0;
}

// A new file of ReplacementFile is this old before a cleaner may take it for one whose writer
// died: a writer locks it right after making it, and this leaves ample time for that.
constexpr std::time_t kStalePartSeconds = 10;
constexpr std::string_view kPartPrefix = ".plainleaf-";
constexpr std::string_view kPartSuffix = ".part";

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool RemoveContents(int dirFd);

// Removes the folder name of the open folder parent with everything below it; never follows a link.
bool RemoveFolderAt(int parent, const char* name) {
    int child = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0 && errno == EACCES) {
        fchmodat(parent, name, 0700, 0);
        child = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    bool ok = child >= 0 && RemoveContents(child);
    return unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

// Removes the entries of an open folder, then closes it; never follows a symbolic link. What an
// entry is comes from the listing itself where the file system tells it, and a file that turns out
// to be a folder after all is taken as one.
bool RemoveContents(int dirFd) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(dirFd), closedir);
    if (!dir) {
        close(dirFd);
        return false;
    }
    const int fd = dirfd(dir.get());
    bool ok = true;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                ok = false;
                continue;
            }
            isFolder = S_ISDIR(st.st_mode);
        }
        if (!isFolder && unlinkat(fd, entry->d_name, 0) == 0) continue;
        if (!isFolder && errno != EISDIR) ok = false;
        else if (!RemoveFolderAt(fd, entry->d_name)) ok = false;
    }
    return ok;
}

FileErrorCause CauseOf(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return FileErrorCause::AccessDenied;
        case EBUSY:
        case ETXTBSY: return FileErrorCause::SharingViolation;
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP: return FileErrorCause::BadPath;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileErrorCause::DiskFull;
        case EMFILE:
        case ENFILE: return FileErrorCause::TooManyOpenFiles;
        case EINTR: return FileErrorCause::Interrupted;
        default: return FileErrorCause::Generic;
    }
}

bool CreateFolderAt(const std::string& native, bool isPrivate) {
    if (mkdir(native.c_str(), isPrivate ? 0700 : 0777) == 0) return true;
    struct stat st;
    return errno == EEXIST && lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& native) {
    std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// The file that a write to native should change. A link as the last step is followed, as Windows
// follows it: the link stays, and the file it names gets the new content, also when that file
// does not exist yet (as `cat > link` makes it). Nothing for a loop of links.
std::optional<std::string> FileBehindLink(std::string native) {
    constexpr int kMaxLinks = 40;  // as the kernel's own limit
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        if (lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return native;
        char target[PATH_MAX];
        const ssize_t length = readlink(native.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return std::nullopt;
        const std::string next(target, static_cast<std::size_t>(length));
        native = next.front() == '/' ? next : FolderOf(native) + "/" + next;
    }
    return std::nullopt;
}

// A new, empty, hidden file in folder to write the content to; -1 (errno set) when none can be
// made. Its name is short whatever the target's, so that a target of the longest name still gets one.
int CreatePartFile(const std::string& folder, std::string& path) {
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 16; ++attempt) {
        path =
            folder + "/" + std::string(kPartPrefix) + std::to_string(random() % 1000000000) + std::string(kPartSuffix);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Held until the file is renamed or removed: a cleaner that can take it knows its writer is gone.
        if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes everything to a stream, where a signal that interrupts the wait (a FIFO's reader being
// slow) means the user asked to stop: the only handlers installed without SA_RESTART are those.
bool WriteAllToStream(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A socket cannot be opened like a file; a stream socket of the file system is connected to.
int ConnectToSocket(const std::string& native) {
    sockaddr_un address{};
    if (native.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int OpenStream(const std::string& native, mode_t mode) {
    if (S_ISSOCK(mode)) return ConnectToSocket(native);
    // Opening a FIFO waits for its reader, as `cat > fifo` does; a signal to stop ends the wait.
    return open(native.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

FileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode)) return FileKind::Stream;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    return FileKind::Unknown;
}

bool IsPartFileName(std::string_view name) {
    return name.size() > kPartPrefix.size() + kPartSuffix.size() && name.substr(0, kPartPrefix.size()) == kPartPrefix &&
           name.substr(name.size() - kPartSuffix.size()) == kPartSuffix;
}

// Removes one new file of a dead writer: it must be a regular file that nobody holds locked, has
// not changed lately, and is still the file of that name once the lock is ours.
void RemoveIfStale(int folderFd, const char* name) {
    Fd fd(openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held, named;
    if (fd.get() < 0 || fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) return;
    if (std::time(nullptr) - held.st_mtime < kStalePartSeconds) return;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    if (fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != held.st_dev ||
        named.st_ino != held.st_ino)
        return;
    unlinkat(folderFd, name, 0);
}

}  // namespace

bool PathFileExists(std::u16string_view path, LetterCase letterCase) {
    struct stat st;
    return !path.empty() && StatOf(path, letterCase, st);
}

FileKind KindOfFile(std::u16string_view path) {
    struct stat st;
    if (path.empty() || stat(ToNativePath(path).c_str(), &st) != 0) return FileKind::Missing;
    return KindOfMode(st.st_mode);
}

bool IsSameFile(std::u16string_view a, std::u16string_view b) {
    struct stat first, second;
    return !a.empty() && !b.empty() && stat(ToNativePath(a).c_str(), &first) == 0 &&
           stat(ToNativePath(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void RemoveStalePartFiles(std::u16string_view folder) {
    Fd folderFd(open(ToNativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) return;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(dup(folderFd.get())), closedir);
    if (!dir) return;
    while (dirent* entry = readdir(dir.get()))
        if (IsPartFileName(entry->d_name)) RemoveIfStale(folderFd.get(), entry->d_name);
}

std::optional<std::u16string> FindExistingPath(std::u16string_view path, NativePathResolver& names) {
    if (path.empty()) return std::nullopt;
    // The exact path, when it exists, is what the resolution gives: asked alone first.
    std::string native = ToNativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) == 0) return FromNativePath(native);
    native = names.Resolve(native);
    if (stat(native.c_str(), &st) != 0) return std::nullopt;
    return FromNativePath(native);
}

std::optional<std::uint64_t> GetFileSizeOf(std::u16string_view path, LetterCase letterCase) {
    struct stat st;
    if (!StatOf(path, letterCase, st) || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::uint64_t> SizeOfFileOpenedAlone(std::u16string_view path) {
    // POSIX has no share modes: a file that opens for reading is open to us alone enough.
    Fd fd(open(ToNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

std::optional<std::string> ReadBytes(std::u16string_view path, std::uint64_t maxBytes, LetterCase letterCase,
                                     bool wholeOnly) {
    // Not held up by a FIFO that has no writer: only regular files are read.
    // The exact path first, as StatOf does.
    const std::string exact = ToNativePath(path);
    int opened = open(exact.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0 && letterCase == LetterCase::AsWindows)
        opened = open(ResolveNativePath(exact).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    Fd fd(opened);
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (wholeOnly && static_cast<std::uint64_t>(st.st_size) > maxBytes) return std::nullopt;
    return ReadOpenFile(static_cast<std::uint64_t>(st.st_size), maxBytes,
                        [&fd](char* buffer, std::size_t count) -> std::optional<std::size_t> {
                            for (;;) {
                                const ssize_t n = read(fd.get(), buffer, count);
                                if (n >= 0) return static_cast<std::size_t>(n);
                                if (errno != EINTR) return std::nullopt;
                            }
                        });
}

}  // namespace

std::optional<std::string> ReadFileBytes(std::u16string_view path, std::uint64_t maxBytes, LetterCase letterCase) {
    return ReadBytes(path, maxBytes, letterCase, false);
}

std::optional<std::string> ReadWholeFile(std::u16string_view path, std::uint64_t maxBytes, LetterCase letterCase) {
    return ReadBytes(path, maxBytes, letterCase, true);
}

std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view path) {
    std::string native = Resolved(path);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(native.c_str()), closedir);
    if (!dir) return std::nullopt;
    std::vector<FolderEntry> entries;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::optional<std::u16string> wide = FromNativePath(name);
        if (!wide) continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::move(*wide), isFolder});
    }
    return entries;
}

bool CreateFolder(std::u16string_view path, bool isPrivate) { return CreateFolderAt(Resolved(path), isPrivate); }

bool CreateFolder(std::u16string_view path, NativePathResolver& resolver) {
    std::string native = resolver.Resolve(ToNativePath(path));
    if (mkdir(native.c_str(), 0777) == 0) {
        resolver.NoteCreated(native, true);
        return true;
    }
    struct stat st;
    bool exists = errno == EEXIST && lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (exists) resolver.NoteCreated(native);
    return exists;
}

bool RemoveFolderTree(std::u16string_view path) {
    std::string native = Resolved(path);
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A file, or a link (to a folder or not), goes itself.
    if (fd < 0) return (errno == ENOTDIR || errno == ELOOP) && unlink(native.c_str()) == 0;
    bool ok = RemoveContents(fd);
    return rmdir(native.c_str()) == 0 && ok;
}

bool MoveFolderIntoPlace(std::u16string_view from, std::u16string_view to) {
    const std::string source = ToNativePath(from), target = ToNativePath(to);
    struct stat st;
    // rename(2) would replace a file or a link of that name; only an empty folder may go.
    if (lstat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return false;
    return rename(source.c_str(), target.c_str()) == 0;
}

std::u16string GetCurrentFolder() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return {};
    return FromNativePath(buffer).value_or(std::u16string{});
}

std::u16string AbsolutePath(std::u16string_view path) {
    if (path.empty() || path.front() == u'/' || path.front() == u'\\') return std::u16string(path);
    std::u16string current = GetCurrentFolder();
    if (current.empty()) return std::u16string(path);
    return current + u"/" + std::u16string(path);
}

ExtractedFile::~ExtractedFile() { Close(); }

bool ExtractedFile::Create(std::u16string_view path) { return CreateAt(Resolved(path)); }

bool ExtractedFile::Create(std::u16string_view path, NativePathResolver& resolver) {
    std::string native = resolver.Resolve(ToNativePath(path));
    bool made = CreateAt(native, resolver.KnownMissing(native));
    if (made) resolver.NoteCreated(native);
    return made;
}

bool ExtractedFile::CreateAt(const std::string& native, bool knownMissing) {
    Close();
    if (knownMissing) {
        // Made afresh where nothing should be; should something be there after all, it is judged below.
        fd_ = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            path_ = native;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    struct stat st;
    if (lstat(native.c_str(), &st) == 0) {
        // Windows opens no read-only file for writing, whoever asks; nor does it follow links here.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
    }
    fd_ = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) path_ = native;
    return fd_ >= 0;
}

void ExtractedFile::Remove() {
    if (fd_ < 0) return;
    close(std::exchange(fd_, -1));
    unlink(path_.c_str());
}

bool ExtractedFile::Write(const void* data, std::size_t size) {
    return fd_ >= 0 && WriteAll(fd_, static_cast<const char*>(data), size);
}

void ExtractedFile::Close() {
    if (fd_ < 0) return;
    if (writeTime_) {
        timespec times[2] = {{*writeTime_, 0}, {*writeTime_, 0}};
        futimens(fd_, times);
    }
    if (readOnly_) {
        struct stat st;
        if (fstat(fd_, &st) == 0) fchmod(fd_, st.st_mode & ~static_cast<mode_t>(0222));
    }
    close(fd_);
    fd_ = -1;
}

void ReplacementFile::Discard() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

FileErrorCause ReplacementFile::Open(std::u16string_view path) {
    if (path.empty()) return failure_ = FileErrorCause::BadPath;
    target_ = ToNativePath(path);
    if (target_.back() == '/') return failure_ = FileErrorCause::BadPath;
    std::optional<std::string> behind = FileBehindLink(target_);
    if (!behind) return failure_ = FileErrorCause::BadPath;
    target_ = std::move(*behind);
    struct stat existing;
    hasExisting_ = stat(target_.c_str(), &existing) == 0;
    existingMode_ = hasExisting_ ? existing.st_mode & 07777 : 0;
    if (hasExisting_ && S_ISDIR(existing.st_mode)) return failure_ = FileErrorCause::AccessDenied;
    // A disk is no text file: writing a book over it would destroy everything on it.
    if (hasExisting_ && S_ISBLK(existing.st_mode)) return failure_ = FileErrorCause::AccessDenied;
    if (hasExisting_ && KindOfMode(existing.st_mode) == FileKind::Stream) {
        inPlace_ = true;
        fd_ = OpenStream(target_, existing.st_mode);
        return fd_ < 0 ? failure_ = CauseOf(errno) : FileErrorCause::None;
    }
    // A read-only target is refused as Windows refuses it, even to root.
    if (hasExisting_ && (existing.st_mode & 0222) == 0) return failure_ = FileErrorCause::AccessDenied;
    if (hasExisting_ && access(target_.c_str(), W_OK) != 0) return failure_ = CauseOf(errno);
    const std::string folder = FolderOf(target_);
    fd_ = CreatePartFile(folder, temp_);
    if (fd_ < 0) {
        temp_.clear();
        return failure_ = CauseOf(errno);
    }
    return FileErrorCause::None;
}

FileErrorCause ReplacementFile::WritePiece(std::string_view bytes) {
    if (fd_ < 0) return FileErrorCause::Generic;
    const bool written =
        inPlace_ ? WriteAllToStream(fd_, bytes.data(), bytes.size()) : WriteAll(fd_, bytes.data(), bytes.size());
    return written ? FileErrorCause::None : CauseOf(errno);
}

FileErrorCause ReplacementFile::Finish() {
    if (fd_ < 0) return FileErrorCause::Generic;
    if (inPlace_) return close(std::exchange(fd_, -1)) == 0 || errno == EINTR ? FileErrorCause::None : CauseOf(errno);
    int err = 0;
    if (hasExisting_) fchmod(fd_, existingMode_);
    // The content is on disk before the name points at it, so a crash never leaves a short text
    // under the target's name (newer than its book, it would be skipped by every later update).
    // The folder is not flushed after the rename: a crash may only undo the rename, which leaves
    // the old text or none, and an update converts that book again.
    if (fsync(fd_) != 0) err = errno;
    if (close(std::exchange(fd_, -1)) != 0 && !err) err = errno;
    if (!err && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err) return CauseOf(err);
    temp_.clear();
    return FileErrorCause::None;
}

namespace {

// Every book makes a work folder below the root and removes it again. ext4 puts a new folder's
// files in its parent's block group and, when allocating their inodes, steps over each inode
// freed moments ago: with one book after the other in the same group that search grows with
// every member of the books before. A root marked as the top of its own hierarchies has each
// work folder placed in a group of its own choosing instead, away from the inodes just freed.
// Only a hint: file systems without the flag refuse it, and that changes nothing.
void MarkAsTopOfHierarchies(const std::string& folder) {
#if defined(__linux__) && defined(FS_TOPDIR_FL)
    Fd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    int flags = 0;
    if (fd.get() < 0 || ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_TOPDIR_FL)) return;
    flags |= FS_TOPDIR_FL;
    ioctl(fd.get(), FS_IOC_SETFLAGS, &flags);
#else
    (void)folder;
#endif
}

}  // namespace

std::u16string GetWorkRoot(std::u16string* failure) {
    auto fail = [failure](std::string_view what, int err) {
        if (failure) *failure = Utf8ToUtf16(std::string(what) + ": " + SystemWords(err));
        return std::u16string();
    };
    std::string base;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') base = xdg;
    else if (home && home[0] == '/') base = std::string(home) + "/.cache";
    else return fail("$XDG_CACHE_HOME, $HOME", ENOENT);
    std::optional<std::u16string> wide = FromNativePath(base);
    if (!wide) return fail(base, EILSEQ);
    // The cache folder's parents too: a HOME without .cache is common, one that does not exist is an error.
    CreateFolder(*wide);
    const std::string native = base + "/plainleaf";
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return fail(native, errno);
    struct stat st;
    // A link put in place of the root by someone else is not followed.
    if (lstat(native.c_str(), &st) != 0) return fail(native, errno);
    if (!S_ISDIR(st.st_mode)) return fail(native, ENOTDIR);
    MarkAsTopOfHierarchies(native);
    return *wide + u"/plainleaf";
}

std::optional<std::uint64_t> GetFreeSpace(std::u16string_view path) {
    struct statvfs st;
    if (statvfs(Resolved(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

AppendingFile::~AppendingFile() {
    if (fd_ >= 0) close(fd_);
}

FileErrorCause AppendingFile::Open(std::u16string_view path) {
    if (fd_ >= 0) close(fd_);
    fd_ = open(ToNativePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return CauseOf(errno);
    struct stat st;
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) return FileErrorCause::None;
    close(fd_);
    fd_ = -1;
    return FileErrorCause::AccessDenied;
}

bool AppendingFile::Append(std::string_view bytes) {
    if (fd_ < 0) return false;
    // One write, so that another writer's line cannot land inside this one.
    for (;;) {
        const ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(bytes.size());
    }
}
