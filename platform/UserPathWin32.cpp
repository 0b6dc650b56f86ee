#include "platform/UserPath.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/NativePath.h"
#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

std::wstring Wide(std::string_view utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(std::wstring_view wide) { return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())); }

// The long form of a user's path that the wide file calls take.
std::wstring SystemPath(std::string_view path) { return ToWin32Path(Utf8ToUtf16(path)); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsBookName(std::string_view name) {
    return name.size() > 5 && EqualsIgnoringAsciiCase(name.substr(name.size() - 5), ".epub");
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

using Identity = std::pair<DWORD, ULONGLONG>;  // volume serial number and file index

// What a path leads to once every junction and symbolic link on the way has been followed.
struct Destination {
    Identity identity;
    bool isFolder = false;
    std::u16string finalPath;
};

std::optional<Destination> Follow(const std::wstring& path) {
    // Backup semantics: folders open too; no access asked beyond the attributes.
    HANDLE handle =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<Destination> found;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        std::wstring final(MAX_PATH, L'\0');
        DWORD length =
            GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
        if (length >= final.size()) {
            final.resize(length + 1);
            length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
        }
        if (length > 0 && length < final.size()) {
            Destination destination;
            destination.identity = {info.dwVolumeSerialNumber,
                                    (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
            destination.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            destination.finalPath.assign(final.begin(), final.begin() + length);
            found = std::move(destination);
        }
    }
    CloseHandle(handle);
    return found;
}

bool MakeFoldersAt(const std::wstring& path) {
    if (IsFolder(GetFileAttributesW(path.c_str()))) return true;
    const std::size_t cut = path.rfind(L'\\');
    // Never above the "\\?\" prefix; a drive or share that does not exist makes the last call fail.
    if (cut != std::wstring::npos && cut > 4) MakeFoldersAt(path.substr(0, cut));
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(GetFileAttributesW(path.c_str()));
}

}  // namespace

// The system's own reading of the path: against the current folder (or the current folder of
// the drive it names), "." and ".." resolved in the text, as every program that opens it does.
std::string AbsoluteUserPath(std::string_view given) {
    if (given.empty()) return {};
    const std::wstring path = Wide(given);
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring buffer(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr) : 0;
    if (length == 0 || length >= size) return std::string(given);
    return Narrow(std::wstring_view(buffer.data(), length));
}

std::string JoinUserPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // "C:" is the current folder of drive C: "C:name" is a name in it.
    const bool bareDrive = folder.size() == 2 && folder[1] == ':' && IsAsciiAlpha(folder[0]);
    if (IsSeparator(folder.back()) || bareDrive) return folder + name;
    return folder + "\\" + name;
}

std::string FolderOfUserPath(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool IsFolderPath(const std::string& path) {
    return !path.empty() && IsFolder(GetFileAttributesW(SystemPath(path).c_str()));
}

std::vector<std::string> FindBooksInFolder(const std::string& folder) {
    std::vector<std::string> books;
    const std::wstring rootPath = SystemPath(folder);
    const std::optional<Destination> root = Follow(rootPath);
    if (!root || !root->isFolder) return books;
    std::set<Identity> seen = {root->identity};
    std::vector<std::wstring> pending = {L""};  // relative folders still to list
    while (!pending.empty()) {
        const std::wstring relative = std::move(pending.back());
        pending.pop_back();
        const std::wstring here = relative.empty() ? rootPath : rootPath + L"\\" + relative;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileExW((here + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) continue;
        std::vector<std::wstring> names;
        do {
            const std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            // Only folders and books are looked at further; other names cost their listing alone.
            if (IsFolder(data.dwFileAttributes) || IsBookName(Narrow(name))) names.emplace_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        std::sort(names.begin(), names.end(), std::greater<>());  // popped from the back: in order
        for (const std::wstring& name : names) {
            // A junction or link counts only where it leads to something inside the folder; its
            // target is where it is taken from, once, however many ways lead there.
            const std::optional<Destination> destination = Follow(here + L"\\" + name);
            if (!destination || !IsPathInsideFolder(destination->finalPath, root->finalPath)) continue;
            if (!destination->isFolder && !IsBookName(Narrow(name))) continue;
            if (!seen.insert(destination->identity).second) continue;
            const std::wstring entry = relative.empty() ? name : relative + L"\\" + name;
            if (destination->isFolder) pending.push_back(entry);
            else books.push_back(Narrow(entry));
        }
    }
    std::sort(books.begin(), books.end());
    return books;
}

bool MakeFolders(const std::string& path) { return !path.empty() && MakeFoldersAt(SystemPath(path)); }

bool IsFileNewerThan(const std::string& path, const std::string& than) {
    WIN32_FILE_ATTRIBUTE_DATA a, b;
    if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &a) ||
        !GetFileAttributesExW(SystemPath(than).c_str(), GetFileExInfoStandard, &b) ||
        (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) > 0;
}
