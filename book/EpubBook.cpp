#include "book/EpubBook.h"

#include <optional>

#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "text/PathText.h"

EpubBook::EpubBook(std::u16string source) : sourcePath(std::move(source)), baseName(DeriveBaseName(sourcePath)) {}

EpubBook::~EpubBook() {
    if (!workFolder.empty()) DeleteFolder(workFolder);
}

std::u16string DeriveBaseName(std::u16string_view path) {
    std::u16string_view name = FileNameOf(path);
    std::size_t dot = name.find(u'.');
    if (name.empty() || dot == std::u16string_view::npos || dot == 0) return {};
    return std::u16string(name.substr(0, dot));
}

void RemoveStaleWorkFolders(std::u16string_view root) {
    std::optional<std::vector<FolderEntry>> entries = ListFolder(root);
    if (!entries) return;
    constexpr std::u16string_view kLockEnding = u".lock";
    for (const FolderEntry& entry : *entries) {
        std::u16string name = entry.name;
        const bool isLock = !entry.isFolder && name.size() > kLockEnding.size() && name.ends_with(kLockEnding);
        if (isLock) name.resize(name.size() - kLockEnding.size());
        else if (!entry.isFolder) continue;
        const std::u16string folder = JoinPath(root, name);
        // Held by a live conversion: not ours to touch. Taken: its owner is gone, and the lock
        // keeps any new one out until the folder is cleared; letting go removes the lock file.
        std::unique_ptr<FolderLock> lock = FolderLock::TryLock(folder);
        if (lock && entry.isFolder) DeleteFolder(folder);
    }
}

bool DeleteFolder(std::u16string_view folder) {
    // One trailing separator is dropped, as the shell's delete operation expects.
    if (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
    if (folder.empty()) return false;
    return RemoveFolderTree(folder);
}
