#include "platform/NativePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "text/Utf.h"
#include "text/Ascii.h"

namespace {

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing.
bool Exists(const std::string& native) {
    struct stat st;
    return lstat(native.c_str(), &st) == 0;
}

// The name in folder that equals name without regard to ASCII case; empty when none does.
std::string FindNameIgnoringCase(const std::string& folder, std::string_view name) {
    // An empty folder is the start of a relative path, so the current folder is read instead.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    if (!dir) return {};
    while (dirent* entry = readdir(dir.get())) {
        if (EqualsIgnoringAsciiCase(entry->d_name, name)) return entry->d_name;
    }
    return {};
}

// Empty steps vanish: "/a//b/" gives "a" and "b", so a caller must note a leading slash itself.
// The views point into native, which has to outlive them.
std::vector<std::string_view> SplitComponents(std::string_view native) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= native.size()) {
        std::size_t slash = native.find('/', start);
        if (slash == std::string_view::npos) slash = native.size();
        if (slash > start) parts.push_back(native.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The existing path that native names: exact when it exists, else each missing component looked
// up with findName(folder, component), which gives the folder's name for it or nothing.
template <typename FindName>
std::string ResolveComponents(std::string_view native, FindName findName) {
    std::string exact(native);
    if (Exists(exact)) return exact;
    // Mostly only the last step is missing (a file about to be made): when its folder exists as
    // written, the walk below would take every step of it as it stands and look up the last one.
    std::size_t slash = native.rfind('/');
    if (slash != std::string_view::npos && slash > 0 && slash + 1 < native.size()) {
        std::string parent(native.substr(0, slash));
        std::string walked = parent[0] == '/' ? "" : ".";
        for (std::string_view part : SplitComponents(parent)) (walked += '/') += part;
        if (walked.substr(parent[0] == '/' ? 0 : 2) == parent && Exists(parent)) {
            std::string_view last = native.substr(slash + 1);
            std::string other = findName(parent, last);
            return parent + '/' + (other.empty() ? std::string(last) : other);
        }
    }
    bool absolute = !native.empty() && native[0] == '/';
    std::string resolved = absolute ? "/" : "";
    bool matching = true;
    for (std::string_view part : SplitComponents(native)) {
        std::string candidate = resolved;
        if (!candidate.empty() && candidate.back() != '/') candidate.push_back('/');
        std::string chosen(part);
        if (matching && !Exists(candidate + chosen)) {
            std::string other = findName(resolved, part);
            if (other.empty()) matching = false;
            else chosen = other;
        }
        resolved = candidate + chosen;
    }
    return resolved.empty() ? exact : resolved;
}

}  // namespace

std::string ToNativePath(std::u16string_view path) {
    std::string raw = Utf16ToUtf8(path);
    for (char& c : raw)
        if (c == '\\') c = '/';
    bool absolute = !raw.empty() && raw[0] == '/';
    std::vector<std::string_view> kept;
    for (std::string_view part : SplitComponents(raw)) {
        if (part == ".") continue;
        if (part == "..") {
            // With nothing kept, ".." is simply dropped: "a\..\..\b" becomes "b".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) out.push_back('/');
        out.append(kept[i]);
    }
    return out.empty() ? std::string(".") : out;
}

std::optional<std::u16string> FromNativePath(std::string_view native) {
    if (!IsStrictUtf8(native)) return std::nullopt;
    return Utf8ToUtf16(native);
}

std::string ResolveNativePath(std::string_view native) { return ResolveComponents(native, FindNameIgnoringCase); }

// Resolved paths already spell each file one way.
std::string NativePathKey(std::string_view resolved) { return std::string(resolved); }

namespace {

// The folder of a native path and its last step ("/" for a step right below the root).
std::pair<std::string_view, std::string_view> SplitLast(std::string_view native) {
    std::size_t slash = native.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), native};
    return {native.substr(0, slash == 0 ? 1 : slash), native.substr(slash + 1)};
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    return path.append(name);
}

}  // namespace

std::string NativePathResolver::Resolve(std::string_view native) {
    auto [path, known] = ResolveKnown(native);
    if (known != Known::Unknown) return path;
    return ResolveComponents(native, [this](const std::string& folder, std::string_view name) {
        const Folder* names = Listing(folder);
        if (!names) return std::string();
        if (names->exact.count(std::string(name))) return std::string(name);
        auto found = names->folded.find(ToLowerAscii(name));
        return found == names->folded.end() ? std::string() : found->second;
    });
}

// From the deepest folder above native whose names are known, each step taken as it exists: exact
// when it does, else the first name that folds alike, else as written, and then nothing below it
// exists. A folder that exists but has not been read yet is read here, once.
std::pair<std::string, NativePathResolver::Known> NativePathResolver::ResolveKnown(std::string_view native) {
    const std::pair<std::string, Known> unknown{std::string(), Known::Unknown};
    if (native.empty() || native.find("//") != std::string_view::npos || (native.size() > 1 && native.back() == '/'))
        return unknown;
    std::size_t base = native.size();
    std::string resolved;
    do {
        base = base == 0 ? std::string_view::npos : native.rfind('/', base - 1);
        if (base == std::string_view::npos) return unknown;
        resolved = std::string(native.substr(0, base == 0 ? 1 : base));
    } while (!folders_.count(resolved));
    Known known = Known::Exists;
    for (std::string_view rest = native.substr(base + 1); !rest.empty();) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part == "." || part == "..") return unknown;
        if (known == Known::Missing) {
            resolved = Join(resolved, part);
            continue;
        }
        const Folder* names = Listing(resolved);
        if (!names) return unknown;  // a file, or a folder that cannot be read: the file system decides
        std::string chosen(part);
        known = Known::Exists;
        if (!names->exact.count(chosen)) {
            auto found = names->folded.find(ToLowerAscii(part));
            if (found == names->folded.end()) known = Known::Missing;
            else chosen = found->second;
        }
        resolved = Join(resolved, chosen);
    }
    return {resolved, known};
}

void NativePathResolver::NoteCreated(std::string_view native, bool madeFolder) {
    auto [folder, name] = SplitLast(native);
    if (name.empty()) return;
    auto listed = folders_.find(std::string(folder));
    if (listed != folders_.end()) {
        listed->second.exact.emplace(name);
        listed->second.folded.emplace(ToLowerAscii(name), std::string(name));
    }
    if (madeFolder) folders_.try_emplace(std::string(native));
}

bool NativePathResolver::KnownMissing(std::string_view native) const {
    auto [folder, name] = SplitLast(native);
    auto listed = folders_.find(std::string(folder));
    return !name.empty() && listed != folders_.end() && !listed->second.exact.count(std::string(name));
}

// The folder's names, read once per folder; the first of several names that fold alike wins, as in
// a listing read from the start.
const NativePathResolver::Folder* NativePathResolver::Listing(const std::string& folder) {
    auto listed = folders_.find(folder);
    if (listed != folders_.end()) return &listed->second;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    if (!dir) return nullptr;
    Folder names;
    while (dirent* entry = readdir(dir.get())) {
        names.exact.emplace(entry->d_name);
        names.folded.emplace(ToLowerAscii(entry->d_name), entry->d_name);
    }
    return &folders_.emplace(folder, std::move(names)).first->second;
}

bool IsPathInsideFolder(std::u16string_view path, std::u16string_view folder) {
    std::string p = ToNativePath(path), f = ToNativePath(folder);
    if (p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
    // "/a/bc" begins with "/a/b" but is not inside it: the next character must be a slash. The
    // root already ends in one, so it is tested apart.
    return p.size() == f.size() || p[f.size()] == '/' || f == "/";
}

bool CanFileSystemHoldName(std::u16string_view) { return true; }

std::string PathForNarrowApis(std::u16string_view path) { return ToNativePath(path); }
