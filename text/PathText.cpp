/*
 * Splits and joins paths purely as text, taking either slash as a separator. The splitting
 * functions return views into the caller's path, which must outlive them; only JoinPath allocates.
 */
#include "text/PathText.h"

std::size_t LastPathSeparator(std::u16string_view path) { return path.find_last_of(u"\\/"); }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    // The empty test guards back(); an empty folder still gets a separator, so "" and "x" give
    // "\x".
    if (path.empty() || !IsPathSeparator(path.back())) path += u'\\';
    path += name;
    return path;
}

std::u16string_view FolderOf(std::u16string_view path) {
    std::size_t cut = LastPathSeparator(path);
    return cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut);
}

std::u16string_view FileNameOf(std::u16string_view path) {
    std::size_t cut = LastPathSeparator(path);
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

std::vector<std::u16string_view> PathComponents(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, end - start));
        // After a trailing separator start equals the size, which substr allows: "a/" gives "a"
        // and "".
        start = end + 1;
    }
}
