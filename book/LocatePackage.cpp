#include "book/LocatePackage.h"

#include <algorithm>
#include <vector>

#include "book/EpubBook.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "xml/XmlCursor.h"
#include "text/PathText.h"

namespace {

constexpr std::u16string_view kFixedPackagePlaces[] = {u"content.opf", u"OPS\\content.opf", u"OEBPS\\content.opf"};

// The container's elements are found by this namespace too, whatever prefix they are written with.
constexpr std::u16string_view kContainerNamespace = u"urn:oasis:names:tc:opendocument:xmlns:container";

// The book's own text must never make us read a file elsewhere on the machine.
bool ExistsInside(const std::u16string& path, const std::u16string& workFolder) {
    return IsPathInsideFolder(path, workFolder) && PathFileExists(path);
}

std::u16string PackageFromContainer(const std::u16string& workFolder) {
    XmlCursor cursor;
    if (!cursor.LoadFile(JoinPath(workFolder, u"META-INF\\container.xml"))) return {};
    if (!cursor.FindElementInNamespace(u"rootfiles", kContainerNamespace) || !cursor.EnterElement()) return {};
    if (!cursor.FindElementInNamespace(u"rootfile", kContainerNamespace) || !cursor.EnterElement()) return {};
    std::u16string value = cursor.GetAttribute(u"full-path");
    if (value.empty()) return {};
    std::u16string joined = JoinPath(workFolder, value);
    return ExistsInside(joined, workFolder) ? joined : std::u16string();
}

std::u16string FindPackage(const std::u16string& workFolder) {
    std::u16string path = PackageFromContainer(workFolder);
    for (std::u16string_view place : kFixedPackagePlaces) {
        if (!path.empty()) break;
        std::u16string candidate = JoinPath(workFolder, place);
        if (ExistsInside(candidate, workFolder)) path = candidate;
    }
    if (path.empty()) path = FindFileInTree(workFolder, u"content.opf", u".opf");
    // Only the book's part of the path: the work root is the platform's own, separators and all.
    std::size_t bookPart = path.rfind(workFolder, 0) == 0 ? workFolder.size() : 0;
    std::replace(path.begin() + bookPart, path.end(), u'/', u'\\');
    return path;
}

std::u16string FindNavigation(const std::u16string& workFolder, const std::u16string& contentFolder) {
    std::u16string path = JoinPath(contentFolder, u"toc.ncx");
    if (ExistsInside(path, workFolder)) return path;
    return FindFileInTree(workFolder, u"toc.ncx", u".ncx");
}

struct ListingLevel {
    std::u16string folder;
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
};

}  // namespace

bool LocatePackageFiles(EpubBook& book) {
    book.packagePath = FindPackage(book.workFolder);
    if (LastPathSeparator(book.packagePath) != std::u16string::npos) book.contentFolder = FolderOf(book.packagePath);
    book.navPath = FindNavigation(book.workFolder, book.contentFolder);
    // A book with only an XHTML navigation document still converts; its title block is then empty.
    return !book.packagePath.empty();
}

std::u16string FindFileInTree(std::u16string_view folder, std::u16string_view text) {
    return FindFileInTree(folder, text, {});
}

std::u16string FindFileInTree(std::u16string_view folder, std::u16string_view text, std::u16string_view otherwise) {
    std::u16string fallback;
    // An explicit stack: a hostile archive may nest folders deeper than the call stack could take.
    std::vector<ListingLevel> stack;
    auto enter = [&stack](std::u16string path) {
        if (auto entries = ListFolder(path)) stack.push_back({std::move(path), std::move(*entries), 0});
    };
    enter(std::u16string(folder));
    while (!stack.empty()) {
        ListingLevel& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const FolderEntry& entry = level.entries[level.next++];
        std::u16string full = JoinPath(level.folder, entry.name);
        if (entry.isFolder) enter(std::move(full));
        else if (full.find(text) != std::u16string::npos) return full;
        else if (fallback.empty() && !otherwise.empty() && full.find(otherwise) != std::u16string::npos)
            fallback = std::move(full);
    }
    return fallback;
}
