/*
 * Gives the fuzz targets a shared scratch folder, input files and markup, and a check for
 * leftovers. FuzzScratch has to be called before the code under test looks up its cache folder,
 * because the first call redirects it into the scratch folder, where CheckNothingLeftBehind can
 * see it.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "text/Utf.h"

namespace fs = std::filesystem;

const TempFolder& FuzzScratch() {
    static TempFolder folder("plainleaf-fuzz");
    // The static initialiser runs once per process, after folder exists, since the variable needs
    // its path.
    static bool ready = [] {
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        return true;
    }();
    (void)ready;
    return folder;
}

void CheckNothingLeftBehind(const TempFolder& scratch) {
    const std::set<std::string> allowed = {"book.epub", "cache", "cache/plainleaf", "cache/plainleaf/book"};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(scratch.path(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), scratch.path()).string();
        // True for every path but the work root, which may stay only if it is empty.
        bool emptyFolder = rel != "cache/plainleaf/book" || fs::is_empty(it->path());
        if (!allowed.count(rel) || !emptyFolder) {
            std::fprintf(stderr, "left behind: %s\n", rel.c_str());
            std::abort();
        }
    }
}

void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Tested after close, so that a failed flush is noticed as well.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::u16string MarkupFromBytes(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Input starting with FF FE is read as UTF-16LE without that mark, and anything else as UTF-8,
    // so a fuzzer can reach both decodings.
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return Utf16BytesToUnits(bytes.substr(2), ByteOrder::LittleEndian);
    return Utf8ToUtf16(bytes);
}
