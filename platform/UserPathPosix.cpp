/*
 * Makes typed paths absolute, collects the books below a folder, makes folders and compares file
 * times with POSIX calls. The book search resolves its root once, then works through a stack of
 * relative folders, checking link targets against that root and remembering what it has taken by
 * device and inode. A failed system call leads to a fallback path, a skipped entry, an empty list
 * or false.
 */
#include "platform/UserPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "text/Ascii.h"

namespace {

// An empty folder would give "/name" here, so JoinUserPath handles that case itself.
std::string Join(const std::string& folder, std::string_view name) {
    std::string joined = folder;
    if (joined.empty() || joined.back() != '/') joined.push_back('/');
    joined.append(name);
    return joined;
}

std::optional<std::string> RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

// Compares text only, so both paths must already be resolved and folder must not be empty. With
// folder "/a/b", "/a/b/c" is inside but "/a/bc" is not, because 'c' follows the prefix instead of
// '/'.
bool IsInside(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder.back() == '/' || path[folder.size()] == '/'));
}

bool IsBookName(std::string_view name) {
    return name.size() > 5 && EqualsIgnoringAsciiCase(name.substr(name.size() - 5), ".epub");
}

using Identity = std::pair<dev_t, ino_t>;

}  // namespace

std::string AbsoluteUserPath(std::string_view given) {
    std::string path(given);
    if (path.empty()) return path;
    if (path[0] != '/') {
        char current[PATH_MAX];
        if (!getcwd(current, sizeof current)) return path;
        path = Join(current, path);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    // Such a last part is no name to keep, so the whole path is resolved.
    if (name == "." || name == "..") return RealPath(path).value_or(path);
    // Only the folder is resolved, so the last name may be missing or a link and stays as typed.
    // Without links, "../Novel.epub" typed in /home/u/books resolves "/home/u/books/.." and gives
    // "/home/u/Novel.epub".
    const std::optional<std::string> folder = RealPath(slash == 0 ? "/" : path.substr(0, slash));
    return folder ? Join(*folder, name) : path;
}

std::string JoinUserPath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : Join(folder, name);
}

std::string FolderOfUserPath(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool IsFolderPath(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> FindBooksInFolder(const std::string& folder) {
    std::vector<std::string> books;
    const std::optional<std::string> root = RealPath(folder);
    if (!root) return books;
    std::set<Identity> seen;
    struct stat st;
    if (stat(root->c_str(), &st) != 0) return books;
    seen.insert({st.st_dev, st.st_ino});
    std::vector<std::string> pending = {""};  // relative folders still to list
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const std::string here = relative.empty() ? folder : Join(folder, relative);
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(here.c_str()), closedir);
        if (!dir) continue;
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        std::sort(names.begin(), names.end(), std::greater<>());  // popped from the back: in order
        for (const std::string& name : names) {
            const std::string path = Join(here, name);
            if (lstat(path.c_str(), &st) != 0) continue;
            if (S_ISLNK(st.st_mode)) {
                const std::optional<std::string> target = RealPath(path);
                // The stat replaces the link's own data in st, so the type and identity used below
                // are the target's.
                if (!target || !IsInside(*target, *root) || stat(path.c_str(), &st) != 0) continue;
            }
            const bool isFolder = S_ISDIR(st.st_mode);
            if (!isFolder && !(S_ISREG(st.st_mode) && IsBookName(name))) continue;
            // Comes after the name test, so that a file met first under a name without ".epub" can
            // still be taken under a book name.
            if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
            const std::string entry = relative.empty() ? name : relative + "/" + name;
            if (isFolder) pending.push_back(entry);
            else books.push_back(entry);
        }
    }
    std::sort(books.begin(), books.end());
    return books;
}

bool MakeFolders(const std::string& path) {
    if (path.empty() || IsFolderPath(path)) return !path.empty();
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) MakeFolders(path.substr(0, slash));
    // The recursive call's result is not needed, since mkdir fails without a parent. EEXIST also
    // covers a trailing slash: for "a/b/" the recursion has just made "a/b". The last test refuses
    // a file of that name.
    return (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) && IsFolderPath(path);
}

bool IsFileNewerThan(const std::string& path, const std::string& than) {
    struct stat a, b;
    if (stat(path.c_str(), &a) != 0 || stat(than.c_str(), &b) != 0 || !S_ISREG(a.st_mode)) return false;
    // Nanoseconds decide only within the same second; equal times are not newer.
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}
