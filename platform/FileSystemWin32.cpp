#include "platform/FileSystem.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// windows.h still carries a Win16 macro of this name.
#undef GetFreeSpace

#include <memory>
#include <random>
#include <utility>

#include "platform/FileBytes.h"
#include "platform/NativePath.h"
#include "text/PathText.h"
#include "text/Utf.h"

namespace {

// Codes that MinGW's headers do not all name.
constexpr DWORD kErrorDirectoryNotSupported = 336;
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (valid()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

private:
    HANDLE h_;
};

class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

std::u16string FromWide(std::wstring_view wide) { return std::u16string(wide.begin(), wide.end()); }

// The attributes of the entry itself (a link is not followed); INVALID_FILE_ATTRIBUTES when none.
DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Deletes a file that may be read-only, as the shell's delete does.
bool DeleteFileForGood(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(path.c_str()) != 0;
}

// Removes what lies below folder. A junction or symbolic link is removed as the link it is: its
// target, which may lie anywhere, is never entered.
bool RemoveContents(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring child = folder + L"\\" + data.cFileName;
        DWORD attributes = data.dwFileAttributes;
        if (IsFolder(attributes)) {
            if (attributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(child.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            if (!IsLink(attributes) && !RemoveContents(child)) ok = false;
            if (!RemoveDirectoryW(child.c_str())) ok = false;
        } else if (!DeleteFileForGood(child, attributes)) {
            ok = false;
        }
    } while (FindNextFileW(find.get(), &data));
    return ok;
}

FileErrorCause CauseOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_CANNOT_MAKE:
        case kErrorDirectoryNotSupported: return FileErrorCause::AccessDenied;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
        case ERROR_UNABLE_TO_REMOVE_REPLACED: return FileErrorCause::SharingViolation;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_NOT_READY: return FileErrorCause::BadPath;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kErrorDiskQuotaExceeded: return FileErrorCause::DiskFull;
        case ERROR_TOO_MANY_OPEN_FILES: return FileErrorCause::TooManyOpenFiles;
        default: return FileErrorCause::Generic;
    }
}

bool CreateFolderAt(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    DWORD attributes = AttributesOf(path);
    return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(attributes) && !IsLink(attributes);
}

std::wstring FolderOf(const std::wstring& path) {
    std::size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

// A new, empty file in folder to write the content to; its name short whatever the target's, so
// that a target of the longest name still gets one.
HANDLE CreatePartFile(const std::wstring& folder, std::wstring& path) {
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = folder + L"\\.plainleaf-" + std::to_wstring(random() % 1000000000) + L".part";
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

FILETIME FileTimeOf(std::time_t when) {
    // 100-nanosecond steps since 1601-01-01.
    ULONGLONG ticks = (static_cast<ULONGLONG>(when) + 11644473600ull) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Moves the written file over the target: ReplaceFileW keeps an existing target's attributes and
// security; a new target, or one that ReplaceFileW cannot take, is moved over with write-through.
DWORD MoveIntoPlace(const std::wstring& temp, const std::wstring& target, bool hasExisting) {
    if (hasExisting &&
        ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return ERROR_SUCCESS;
    DWORD replaceError = hasExisting ? GetLastError() : ERROR_SUCCESS;
    // A target that another program holds open stays as it is: that is the error to report.
    if (replaceError == ERROR_SHARING_VIOLATION || replaceError == ERROR_UNABLE_TO_REMOVE_REPLACED ||
        replaceError == ERROR_ACCESS_DENIED)
        return replaceError;
    if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ERROR_SUCCESS;
    return GetLastError();
}

}  // namespace

// Letter case is the file system's affair on Windows, for the user's paths and the book's alike.
bool PathFileExists(std::u16string_view path, LetterCase) {
    return !path.empty() && AttributesOf(ToWin32Path(path)) != INVALID_FILE_ATTRIBUTES;
}

FileKind KindOfFile(std::u16string_view path) {
    if (path.empty()) return FileKind::Missing;
    const DWORD attributes = AttributesOf(ToWin32Path(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
    return IsFolder(attributes) ? FileKind::Folder : FileKind::Regular;
}

namespace {

// The volume and file ID of what path names (a link followed), for telling one file by any name.
std::optional<BY_HANDLE_FILE_INFORMATION> IdentityOf(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    Handle file(CreateFileW(ToWin32Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    return info;
}

}  // namespace

bool IsSameFile(std::u16string_view a, std::u16string_view b) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> first = IdentityOf(a), second = IdentityOf(b);
    return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
           first->nFileIndexHigh == second->nFileIndexHigh && first->nFileIndexLow == second->nFileIndexLow;
}

// A live writer holds its new file shared with nobody, so only a dead one's can be deleted.
void RemoveStalePartFiles(std::u16string_view folder) {
    const std::wstring native = ToWin32Path(folder);
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileExW((native + L"\\.plainleaf-*.part").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0));
    if (find.get() == INVALID_HANDLE_VALUE) return;
    do {
        if (!IsFolder(data.dwFileAttributes) && !IsLink(data.dwFileAttributes))
            DeleteFileW((native + L"\\" + data.cFileName).c_str());
    } while (FindNextFileW(find.get(), &data));
}

std::optional<std::u16string> FindExistingPath(std::u16string_view path, NativePathResolver&) {
    if (!PathFileExists(path)) return std::nullopt;
    return FromNativePath(ToNativePath(path));
}

std::optional<std::uint64_t> GetFileSizeOf(std::u16string_view path, LetterCase) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(ToWin32Path(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::uint64_t> SizeOfFileOpenedAlone(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    Handle file(CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size;
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

namespace {

std::optional<std::string> ReadBytes(std::u16string_view path, std::uint64_t maxBytes, bool wholeOnly) {
    if (path.empty()) return std::nullopt;
    Handle file(CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER fileSize;
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &fileSize))
        return std::nullopt;
    if (wholeOnly && static_cast<std::uint64_t>(fileSize.QuadPart) > maxBytes) return std::nullopt;
    return ReadOpenFile(static_cast<std::uint64_t>(fileSize.QuadPart), maxBytes,
                        [&file](char* buffer, std::size_t count) -> std::optional<std::size_t> {
                            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
                            DWORD got = 0;
                            if (!ReadFile(file.get(), buffer, chunk, &got, nullptr)) return std::nullopt;
                            return got;
                        });
}

}  // namespace

std::optional<std::string> ReadFileBytes(std::u16string_view path, std::uint64_t maxBytes, LetterCase) {
    return ReadBytes(path, maxBytes, false);
}

std::optional<std::string> ReadWholeFile(std::u16string_view path, std::uint64_t maxBytes, LetterCase) {
    return ReadBytes(path, maxBytes, true);
}

std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view path) {
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileExW((ToWin32Path(path) + L"\\*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<FolderEntry> entries;
    do {
        std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        bool isFolder = IsFolder(data.dwFileAttributes) && !IsLink(data.dwFileAttributes);
        entries.push_back({FromWide(name), isFolder});
    } while (FindNextFileW(find.get(), &data));
    return entries;
}

// The folders are made below the user's own profile, whose access rules keep them private.
bool CreateFolder(std::u16string_view path, bool) { return CreateFolderAt(ToWin32Path(path)); }

bool CreateFolder(std::u16string_view path, NativePathResolver&) { return CreateFolderAt(ToWin32Path(path)); }

bool MoveFolderIntoPlace(std::u16string_view from, std::u16string_view to) {
    return MoveFileExW(ToWin32Path(from).c_str(), ToWin32Path(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFolderTree(std::u16string_view path) {
    if (path.empty()) return false;
    std::wstring native = ToWin32Path(path);
    DWORD attributes = AttributesOf(native);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (!IsFolder(attributes)) return DeleteFileForGood(native, attributes);
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(native.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    bool ok = IsLink(attributes) || RemoveContents(native);
    return RemoveDirectoryW(native.c_str()) && ok;
}

std::u16string GetCurrentFolder() {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring buffer(size, L'\0');
    DWORD length = size ? GetCurrentDirectoryW(size, buffer.data()) : 0;
    if (length == 0 || length >= size) return {};
    return FromWide(std::wstring_view(buffer.data(), length));
}

std::u16string AbsolutePath(std::u16string_view path) {
    if (path.empty()) return {};
    std::wstring full = ToWin32Path(path);
    std::wstring_view shown = full;
    // Back to the form the user wrote paths in.
    if (shown.substr(0, 8) == L"\\\\?\\UNC\\") return u"\\\\" + FromWide(shown.substr(8));
    if (shown.substr(0, 4) == L"\\\\?\\") return FromWide(shown.substr(4));
    return FromWide(shown);
}

ExtractedFile::~ExtractedFile() { Close(); }

bool ExtractedFile::Create(std::u16string_view path) {
    Close();
    if (path.empty()) return false;
    std::wstring native = ToWin32Path(path);
    DWORD attributes = AttributesOf(native);
    // Like the extraction's CreateFileW: no folder, no link, no read-only file. Windows refuses
    // the last by itself; asked here too, for a process that the file system lets through anyway
    // (Wine run as root).
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (IsFolder(attributes) || IsLink(attributes) || (attributes & FILE_ATTRIBUTE_READONLY)))
        return false;
    HANDLE file = CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = file;
    path_ = native;
    return true;
}

void ExtractedFile::Remove() {
    if (!handle_) return;
    CloseHandle(std::exchange(handle_, nullptr));
    DeleteFileW(path_.c_str());
}

bool ExtractedFile::Create(std::u16string_view path, NativePathResolver&) { return Create(path); }

bool ExtractedFile::Write(const void* data, std::size_t size) {
    return handle_ && WriteAll(static_cast<HANDLE>(handle_), static_cast<const char*>(data), size);
}

void ExtractedFile::Close() {
    if (!handle_) return;
    HANDLE file = static_cast<HANDLE>(handle_);
    if (writeTime_ || readOnly_) {
        FILE_BASIC_INFO info{};
        if (writeTime_) {
            FILETIME when = FileTimeOf(*writeTime_);
            info.LastWriteTime.LowPart = when.dwLowDateTime;
            info.LastWriteTime.HighPart = static_cast<LONG>(when.dwHighDateTime);
        }
        info.FileAttributes = readOnly_ ? FILE_ATTRIBUTE_READONLY : 0;
        SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
    }
    CloseHandle(file);
    handle_ = nullptr;
}

void ReplacementFile::Discard() {
    if (handle_) CloseHandle(std::exchange(handle_, nullptr));
    if (!temp_.empty()) DeleteFileW(temp_.c_str());
    temp_.clear();
}

FileErrorCause ReplacementFile::Open(std::u16string_view path) {
    if (path.empty() || path.back() == u'\\' || path.back() == u'/') return failure_ = FileErrorCause::BadPath;
    // Through the long-path form a device name or a final dot or space would become a file that
    // ordinary programs can neither open nor remove; such a name is no place for a result.
    if (!CanFileSystemHoldName(FileNameOf(path))) return failure_ = FileErrorCause::BadPath;
    target_ = ToWin32Path(path);
    DWORD attributes = AttributesOf(target_);
    hasExisting_ = attributes != INVALID_FILE_ATTRIBUTES;
    if (hasExisting_ && (IsFolder(attributes) || (attributes & FILE_ATTRIBUTE_READONLY)))
        return failure_ = FileErrorCause::AccessDenied;
    if (hasExisting_) {
        // Asked first, so that a target another program holds is reported as such, untouched.
        Handle probe(CreateFileW(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid()) return failure_ = CauseOf(GetLastError());
    }
    Handle file(CreatePartFile(FolderOf(target_), temp_));
    if (!file.valid()) {
        temp_.clear();
        return failure_ = CauseOf(GetLastError());
    }
    handle_ = file.release();
    return FileErrorCause::None;
}

FileErrorCause ReplacementFile::WritePiece(std::string_view bytes) {
    if (!handle_) return FileErrorCause::Generic;
    return WriteAll(handle_, bytes.data(), bytes.size()) ? FileErrorCause::None : CauseOf(GetLastError());
}

FileErrorCause ReplacementFile::Finish() {
    if (!handle_) return FileErrorCause::Generic;
    DWORD error = ERROR_SUCCESS;
    if (!FlushFileBuffers(handle_)) error = GetLastError();
    CloseHandle(std::exchange(handle_, nullptr));
    if (error == ERROR_SUCCESS) error = MoveIntoPlace(temp_, target_, hasExisting_);
    if (error != ERROR_SUCCESS) return CauseOf(error);
    temp_.clear();
    return FileErrorCause::None;
}

std::optional<std::uint64_t> GetFreeSpace(std::u16string_view path) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(ToWin32Path(path).c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return static_cast<std::uint64_t>(available.QuadPart);
}

namespace {

// The user's LocalAppData folder: %LOCALAPPDATA% where the environment names an absolute folder
// (as it does in every user's session, and where a test or a portable setup points it
// elsewhere), else the known folder itself.
std::u16string LocalAppDataFolder() {
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size > 1) {
        std::wstring value(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
        value.resize(length < size ? length : 0);
        const bool absolute = (value.size() >= 3 && value[1] == L':' && (value[2] == L'\\' || value[2] == L'/')) ||
                              (value.size() >= 2 && value[0] == L'\\' && value[1] == L'\\');
        if (absolute) return FromWide(value);
    }
    PWSTR known = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &known))) return {};
    std::unique_ptr<wchar_t, void (*)(void*)> owned(known, CoTaskMemFree);
    return FromWide(known);
}

}  // namespace

// %LOCALAPPDATA%\Plainleaf\work: a folder of the program's own, so that no folder of the user's
// is ever cleared for a book of the same name.
std::u16string GetWorkRoot(std::u16string* failure) {
    auto fail = [failure](std::u16string_view what) {
        const DWORD error = GetLastError();
        wchar_t* text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::unique_ptr<wchar_t, HLOCAL (*)(HLOCAL)> owned(text, LocalFree);
        std::u16string words = text ? FromWide(text) : u"error " + Utf8ToUtf16(std::to_string(error));
        while (!words.empty() && (words.back() == u'\n' || words.back() == u'\r' || words.back() == u' '))
            words.pop_back();
        if (failure) *failure = std::u16string(what) + u": " + words;
        return std::u16string();
    };
    std::u16string base = LocalAppDataFolder();
    if (base.empty()) return fail(u"%LOCALAPPDATA%");
    while (base.size() > 3 && (base.back() == u'\\' || base.back() == u'/')) base.pop_back();
    CreateFolder(base);
    std::u16string program = base + u"\\Plainleaf", root = program + u"\\work";
    if (!CreateFolder(program)) return fail(program);
    if (!CreateFolder(root)) return fail(root);
    return root;
}

AppendingFile::~AppendingFile() {
    if (handle_) CloseHandle(handle_);
}

FileErrorCause AppendingFile::Open(std::u16string_view path) {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
    // Only FILE_APPEND_DATA: every write goes to the end as it is then, whoever else appends.
    HANDLE file = CreateFileW(ToWin32Path(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return CauseOf(GetLastError());
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return FileErrorCause::AccessDenied;
    }
    handle_ = file;
    return FileErrorCause::None;
}

bool AppendingFile::Append(std::string_view bytes) {
    DWORD written = 0;
    return handle_ && WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}
