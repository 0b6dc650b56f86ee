/*
 * Creates and clears away scratch folders, reads and writes whole files, and lists the books in a
 * folder. A TempFolder owns its directory from constructor to destructor. ScratchWorkRoot builds
 * on it and points the environment variable for the work root at the folder through a ScopedEnv
 * member. As members are destroyed before the base class, the variable is restored before the
 * folder is removed.
 */
#include "support/TestFiles.h"

#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text/Utf.h"

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix) {
#ifdef _WIN32
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(random() % 1000000000));
        // create_directory returns false when the folder already exists, so a name in use leads to
        // another attempt and a folder made by someone else is never adopted.
        if (fs::create_directory(candidate)) path_ = candidate.generic_string();
    }
    if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string
    // and afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Read-only files and folders made by the tests must not keep the folder alive.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::u16string TempFolder::wpath() const { return U16(path_); }

void WriteBytes(const std::string& path, std::string_view bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty string, just like an empty file; Exists tells the
// two apart.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing.
    // An error counts as not existing.
    return fs::exists(fs::symlink_status(path, ec));
}

std::u16string U16(std::string_view utf8) { return Utf8ToUtf16(utf8); }
std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

#ifdef _WIN32
constexpr const char* kWorkRootVariable = "LOCALAPPDATA";
// Joined as the program joins it, so that the paths it gives compare equal as text.
constexpr std::string_view kWorkRootBelow = "\\Plainleaf\\work";
#else
constexpr const char* kWorkRootVariable = "XDG_CACHE_HOME";
constexpr std::string_view kWorkRootBelow = "/plainleaf";
#endif

// The base class is built first, so path() and operator/ already work here, and root_ comes before
// cache_, which needs its text. A named subfolder is not created.
ScratchWorkRoot::ScratchWorkRoot(std::string_view below)
    : root_(below.empty() ? path() : *this / below), cache_(kWorkRootVariable, root_.c_str()) {}

std::string ScratchWorkRoot::WorkRoot(std::string_view rel) const {
    std::string path = root_ + std::string(kWorkRootBelow);
    // With the root /tmp/p, WorkRoot("x") gives /tmp/p/plainleaf/x outside Windows.
    if (!rel.empty()) path += "/" + std::string(rel);
    return path;
}

std::vector<std::string> BooksIn(const std::string& folder) {
    std::vector<std::string> books;
    std::error_code error;
    // A missing folder sets error at once and the loop body never runs. The extension is compared
    // exactly, so Novel.EPUB is passed over.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".epub") books.push_back(it->path().string());
    // Directory order is unspecified; sorting keeps runs comparable.
    std::sort(books.begin(), books.end());
    return books;
}
