#include "platform/FolderLock.h"

#include <windows.h>

#include "platform/NativePath.h"

namespace {

// A few rounds are plenty: each lost round means another process released the lock meanwhile.
constexpr int kLockAttempts = 8;

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

HANDLE OpenLockFile(const std::wstring& path, DWORD disposition) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// True when held is still the file at path: the holder before us deletes the file as it lets go,
// so a lock taken on a file opened just before that is a lock on a file nobody else can find.
bool StillNamedBy(HANDLE held, const std::wstring& path) {
    HANDLE named = OpenLockFile(path, OPEN_EXISTING);
    if (named == INVALID_HANDLE_VALUE) return false;
    bool same = SameFile(held, named);
    CloseHandle(named);
    return same;
}

}  // namespace

FolderLock::~FolderLock() {
    HANDLE file = static_cast<HANDLE>(handle_);
    // Deleted while still held, so that no one can take a lock on it that another could not see.
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
    CloseHandle(file);
}

// Windows' file names ignore letter case, so the folders' lock serves files too.
std::unique_ptr<FolderLock> FolderLock::TryLockFile(std::u16string_view file, bool* heldElsewhere) {
    const std::size_t name = file.find_last_of(u"\\/") + 1;
    return TryLock(std::u16string(file.substr(0, name)) + u".plainleaf-" + std::u16string(file.substr(name)),
                   heldElsewhere);
}

std::unique_ptr<FolderLock> FolderLock::TryLock(std::u16string_view folder, bool* heldElsewhere) {
    std::wstring path = ToWin32Path(std::u16string(folder) + u".lock");
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        HANDLE file = OpenLockFile(path, OPEN_ALWAYS);
        if (file == INVALID_HANDLE_VALUE) {
            // A file whose holder is deleting it refuses to open until the holder has closed it.
            if (GetLastError() == ERROR_ACCESS_DENIED) {
                Sleep(1);
                continue;
            }
            return nullptr;
        }
        OVERLAPPED at{};
        if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            if (heldElsewhere) *heldElsewhere = GetLastError() == ERROR_LOCK_VIOLATION;
            CloseHandle(file);
            return nullptr;
        }
        if (StillNamedBy(file, path)) return std::unique_ptr<FolderLock>(new FolderLock(file));
        CloseHandle(file);
    }
    if (heldElsewhere) *heldElsewhere = true;
    return nullptr;
}
