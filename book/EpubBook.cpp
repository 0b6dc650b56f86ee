#include "book/EpubBook.h"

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

bool DeleteFolder(std::u16string_view folder) {
    // One trailing separator is dropped, as the shell's delete operation expects.
    if (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
    if (folder.empty()) return false;
    return RemoveFolderTree(folder);
}
