/*
 * Works out Windows paths in the text: NormalisedPath keeps the root that RootLength measures,
 * resolves the steps after it and joins them with '\'. ToNativePath, IsPathInsideFolder and
 * ToWin32Path all start from that form, so they agree on what a path means. The system is asked
 * only for what text cannot tell, such as the current folder or a short name. Because the file
 * system ignores letter case, the resolver methods here read no folders and record nothing, and
 * case matters only in NativePathKey and IsPathInsideFolder.
 */
#include "platform/NativePath.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "server\share\" at the start of q: up to and including the separator after the share.
std::size_t ServerShareLength(std::u16string_view q) {
    std::size_t server = q.find_first_of(u"\\/");
    // With no share after it, the whole text counts as root, so a ".." cannot remove the server's
    // name.
    if (server == std::u16string_view::npos) return q.size();
    std::size_t share = q.find_first_of(u"\\/", server + 1);
    return share == std::u16string_view::npos ? q.size() : share + 1;
}

// The length of the part of a Windows path that no ".." may climb above: "\\?\C:\",
// "\\?\UNC\server\share\", "\\server\share\", "C:\", "C:" or "\"; 0 for a relative path.
std::size_t RootLength(std::u16string_view p) {
    // This test must come before the one for "\\server\share\", which would otherwise take "?" for
    // a server.
    if (p.size() >= 4 && IsSeparator(p[0]) && IsSeparator(p[1]) && (p[2] == u'?' || p[2] == u'.') &&
        IsSeparator(p[3])) {
        std::u16string_view rest = p.substr(4);
        if (rest.size() >= 4 && EqualsIgnoringAsciiCase(rest.substr(0, 3), u"UNC") && IsSeparator(rest[3]))
            return 8 + ServerShareLength(rest.substr(4));
        // For "\\?\C:\x" the rest is "C:\x" and cut is 2, so the root is 4 + 2 + 1 = 7 characters,
        // "\\?\C:\".
        std::size_t cut = rest.find_first_of(u"\\/");
        return cut == std::u16string_view::npos ? p.size() : 4 + cut + 1;
    }
    if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) return 2 + ServerShareLength(p.substr(2));
    // "C:\x" gives 3 and "C:x" gives 2: without the separator the path is relative to the drive's
    // own current folder, and ToWin32Path tells the two apart by this length.
    if (p.size() >= 2 && p[1] == u':' && IsAsciiAlpha(p[0])) return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
    if (!p.empty() && IsSeparator(p[0])) return 1;
    return 0;
}

// The path with '\' alone, "." and ".." steps resolved in the text, and no empty steps.
std::u16string NormalisedPath(std::u16string_view path) {
    std::size_t rootLength = RootLength(path);
    std::u16string out(path.substr(0, rootLength));
    for (char16_t& c : out)
        if (c == u'/') c = u'\\';
    std::vector<std::u16string_view> kept;
    std::size_t start = rootLength;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos) end = path.size();
        std::u16string_view part = path.substr(start, end - start);
        if (part == u"..") {
            if (!kept.empty()) kept.pop_back();
        } else if (!part.empty() && part != u".") {
            kept.push_back(part);
        }
        start = end + 1;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // No separator goes before the first step: a root that has steps after it already ends in
        // one, except "C:", where adding one would turn "C:x" into the different path "C:\x".
        if (i) out.push_back(u'\\');
        out.append(kept[i]);
    }
    return out.empty() ? std::u16string(u".") : out;
}

std::u16string CurrentDirectory() {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring buffer(size, L'\0');
    DWORD length = size ? GetCurrentDirectoryW(size, buffer.data()) : 0;
    // The first call's size counts the closing null, the second call's length does not, so success
    // means length < size. A larger value means the folder changed to a longer one between the
    // calls.
    if (length == 0 || length >= size) return {};
    return std::u16string(buffer.begin(), buffer.begin() + length);
}

std::u16string FullPathName(const std::u16string& path) {
    std::wstring wide(path.begin(), path.end());
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring buffer(size, L'\0');
    DWORD length = size ? GetFullPathNameW(wide.c_str(), size, buffer.data(), nullptr) : 0;
    if (length == 0 || length >= size) return path;
    return std::u16string(buffer.begin(), buffer.begin() + length);
}

// The reserved device names stand for the device whatever extension follows them.
bool IsDeviceName(std::u16string_view component) {
    // Cut at the first dot, not the last, so "nul.tar.gz" gives "nul"; spaces before the dot are
    // dropped next, so "con .txt" counts as "con".
    std::u16string_view base = component.substr(0, component.find(u'.'));
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    static constexpr std::u16string_view kDevices[] = {u"con", u"prn", u"aux", u"nul", u"conin$", u"conout$"};
    for (std::u16string_view device : kDevices)
        if (EqualsIgnoringAsciiCase(base, device)) return true;
    if (base.size() != 4) return false;
    std::u16string_view stem = base.substr(0, 3);
    char16_t number = base[3];
    bool numbered =
        (number >= u'1' && number <= u'9') || number == u'\u00B9' || number == u'\u00B2' || number == u'\u00B3';
    return numbered && (EqualsIgnoringAsciiCase(stem, u"com") || EqualsIgnoringAsciiCase(stem, u"lpt"));
}

}  // namespace

std::string ToNativePath(std::u16string_view path) { return Utf16ToUtf8(NormalisedPath(path)); }

std::optional<std::u16string> FromNativePath(std::string_view native) {
    if (!IsStrictUtf8(native)) return std::nullopt;
    return Utf8ToUtf16(native);
}

// NTFS compares names without regard to case itself: the path names the file as written.
std::string ResolveNativePath(std::string_view native) { return std::string(native); }

std::string NativePathResolver::Resolve(std::string_view native) { return std::string(native); }

// The file system's own rule: names compare as their letters upper-cased, whatever the user's locale.
std::string NativePathKey(std::string_view resolved) {
    std::u16string wide = Utf8ToUtf16(resolved);
    // LCMapStringEx refuses a source length of 0, so empty text is answered before the call.
    if (wide.empty()) return {};
    std::wstring upper(wide.size(), L'\0');
    const std::wstring in(wide.begin(), wide.end());
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, in.c_str(), static_cast<int>(in.size()),
                                upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    // When the mapping fails the key is the path as written, so spellings that differ in case then
    // get different keys.
    if (n <= 0) return std::string(resolved);
    upper.resize(static_cast<std::size_t>(n));
    return Utf16ToUtf8(std::u16string(upper.begin(), upper.end()));
}

void NativePathResolver::NoteCreated(std::string_view, bool) {}

// The file system is asked every time: it knows letter case itself.
bool NativePathResolver::KnownMissing(std::string_view) const { return false; }

bool IsPathInsideFolder(std::u16string_view path, std::u16string_view folder) {
    std::u16string p = NormalisedPath(path), f = NormalisedPath(folder);
    // Also keeps the cut of p to f's length below within p.
    if (p.size() < f.size()) return false;
    std::wstring head(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(f.size())), wideFolder(f.begin(), f.end());
    if (CompareStringOrdinal(head.c_str(), static_cast<int>(head.size()), wideFolder.c_str(),
                             static_cast<int>(wideFolder.size()), TRUE) != CSTR_EQUAL)
        return false;
    // An equal beginning is not enough: "C:\Bookshelf" begins with "C:\Book" but lies beside it,
    // so the next character must be '\'. A root such as "C:\" already ends in one.
    return p.size() == f.size() || p[f.size()] == u'\\' || f.back() == u'\\';
}

bool CanFileSystemHoldName(std::u16string_view component) {
    // These are steps that NormalisedPath takes out, not names to be created, so the rule about a
    // closing dot must not reach them.
    if (component.empty() || component == u"." || component == u"..") return true;
    for (char16_t c : component)
        if (c < 0x20 || c == 0x7F || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
            return false;
    if (component.back() == u'.' || component.back() == u' ') return false;
    return !IsDeviceName(component);
}

// "C:/a/../b" becomes "\\?\C:\b" and "\\server\share\x" becomes "\\?\UNC\server\share\x".
// Normalising has to come first, since behind the prefix Windows no longer turns '/' into '\' or
// resolves "..".
std::wstring ToWin32Path(std::u16string_view path) {
    std::u16string p = NormalisedPath(path);
    std::size_t rootLength = RootLength(p);
    if (rootLength >= 4 && p[2] == u'?') return std::wstring(p.begin(), p.end());
    bool unc = p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\';
    bool driveAbsolute = rootLength == 3 && p[1] == u':';
    if (rootLength == 0) {
        // Joined in the text, not by GetFullPathNameW, which would strip trailing dots and spaces.
        std::u16string current = CurrentDirectory();
        if (!current.empty()) p = NormalisedPath(current + u"\\" + (p == u"." ? std::u16string() : p));
    } else if (!unc && !driveAbsolute) {
        // Drive-relative ("C:x") and root-relative ("\x") paths depend on the current drive.
        p = NormalisedPath(FullPathName(p));
    }
    // The current folder may itself be in prefixed form, and a second prefix would spoil it.
    if (p.size() >= 4 && p[2] == u'?') return std::wstring(p.begin(), p.end());
    if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') return L"\\\\?\\UNC\\" + std::wstring(p.begin() + 2, p.end());
    return L"\\\\?\\" + std::wstring(p.begin(), p.end());
}

namespace {

bool IsAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

std::string PathForNarrowApis(std::u16string_view path) {
    std::u16string plain(path);
    std::replace(plain.begin(), plain.end(), u'/', u'\\');
    if (IsAscii(plain)) return Utf16ToUtf8(plain);
    const std::wstring wide(plain.begin(), plain.end());
    const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length > 0) {
        std::wstring shortPath(length, L'\0');
        const DWORD got = GetShortPathNameW(wide.c_str(), shortPath.data(), length);
        shortPath.resize(got);
        const std::u16string shortText(shortPath.begin(), shortPath.end());
        // On success got leaves out the closing null and is below length; a got of length or more
        // is the size a larger buffer would need, so shortPath holds no usable name. Volumes
        // without short names can give back the long one, hence the second ASCII test.
        if (got > 0 && got < length && IsAscii(shortText)) return Utf16ToUtf8(shortText);
    }
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a character the code page lacks could turn into a similar one
    // without setting lossy, and the result could name another file.
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, &lossy);
    if (bytes > 0 && !lossy) {
        std::string ansi(static_cast<std::size_t>(bytes), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), ansi.data(),
                            bytes, nullptr, &lossy);
        if (!lossy) return ansi;
    }
    return Utf16ToUtf8(plain);
}
