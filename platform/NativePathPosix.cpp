#include "platform/NativePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "text/Utf.h"
#include "text/Ascii.h"

namespace {

bool Exists(const std::string& native) {
    struct stat st;
    return lstat(native.c_str(), &st) == 0;
}

// The name in folder that equals name without regard to ASCII case; empty when none does.
std::string FindNameIgnoringCase(const std::string& folder, std::string_view name) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    if (!dir) return {};
    while (dirent* entry = readdir(dir.get())) {
        if (EqualsIgnoringAsciiCase(entry->d_name, name)) return entry->d_name;
    }
    return {};
}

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

std::string NativePathResolver::Resolve(std::string_view native) {
    return ResolveComponents(native, [this](const std::string& folder, std::string_view name) {
        const Names* names = Listing(folder);
        if (!names) return std::string();
        auto found = names->find(ToLowerAscii(name));
        return found == names->end() ? std::string() : found->second;
    });
}

void NativePathResolver::NoteCreated(std::string_view native) {
    std::size_t slash = native.rfind('/');
    std::string folder = slash == std::string_view::npos ? "" : slash == 0 ? "/" : std::string(native.substr(0, slash));
    std::string_view name = slash == std::string_view::npos ? native : native.substr(slash + 1);
    struct stat st;
    if (name.empty() || stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return;
    auto listed = listings_.find({st.st_dev, st.st_ino});
    if (listed != listings_.end()) listed->second.emplace(ToLowerAscii(name), std::string(name));
}

// The folder's names by their folded form, read once per folder; the first of several names
// that fold alike wins, as in a listing read from the start.
const NativePathResolver::Names* NativePathResolver::Listing(const std::string& folder) {
    struct stat st;
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return nullptr;
    FolderKey key{st.st_dev, st.st_ino};
    auto listed = listings_.find(key);
    if (listed != listings_.end()) return &listed->second;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    if (!dir) return nullptr;
    Names names;
    while (dirent* entry = readdir(dir.get())) names.emplace(ToLowerAscii(entry->d_name), entry->d_name);
    return &listings_.emplace(key, std::move(names)).first->second;
}

bool IsPathInsideFolder(std::u16string_view path, std::u16string_view folder) {
    std::string p = ToNativePath(path), f = ToNativePath(folder);
    if (p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
    return p.size() == f.size() || p[f.size()] == '/' || f == "/";
}

bool CanFileSystemHoldName(std::u16string_view) { return true; }

std::string PathForNarrowApis(std::u16string_view path) { return ToNativePath(path); }
