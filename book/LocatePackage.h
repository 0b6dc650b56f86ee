#pragma once
// Where a book's package document and navigation file are, in a work folder already filled:
// through META-INF/container.xml, a few fixed places, or a search of the folder tree.

#include <string>
#include <string_view>

struct EpubBook;

// The location half of PrepareBook, on a book whose workFolder is already filled.
bool LocatePackageFiles(EpubBook& book);

// Full path of the first file below folder, depth first in the file system's order, whose full
// path (entries joined with '\') contains text, case-sensitively; empty when there is none.
std::u16string FindFileInTree(std::u16string_view folder, std::u16string_view text);

// FindFileInTree(folder, text), else FindFileInTree(folder, otherwise), in one walk of the tree.
std::u16string FindFileInTree(std::u16string_view folder, std::u16string_view text, std::u16string_view otherwise);
