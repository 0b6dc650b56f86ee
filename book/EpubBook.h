#pragma once
// The book record: everything one conversion knows about one EPUB file.

#include <memory>
#include <string>
#include <vector>

class FolderLock;

struct EpubBook {
    explicit EpubBook(std::u16string source = {});
    ~EpubBook();  // removes the work folder, if one was made
    EpubBook(const EpubBook&) = delete;
    EpubBook& operator=(const EpubBook&) = delete;

    std::u16string sourcePath;
    std::u16string baseName;
    std::u16string workFolder;     // non-empty: a folder of this record, removed at destruction
    std::u16string contentFolder;  // chapter hrefs are resolved against it
    std::u16string packagePath;
    std::u16string navPath;
    std::u16string title;
    std::u16string creator;
    std::u16string publisher;
    std::u16string description;
    std::vector<std::u16string> manifestIds;
    std::vector<std::u16string> manifestHrefs;  // parallel to manifestIds
    std::vector<std::u16string> spineIdrefs;
    // Further attributes of each manifest item, parallel to manifestIds: which items are no text
    // documents, what stands in for them, and which one is the navigation document.
    std::vector<std::u16string> manifestMediaTypes;
    std::vector<std::u16string> manifestFallbacks;
    std::vector<std::u16string> manifestProperties;

    // Keeps other processes from clearing or reusing the work folder while this record lives.
    std::unique_ptr<FolderLock> workFolderLock;
};

// The file name's text before its first '.'; empty when the name has no '.', begins with one,
// or is empty. Both '\' and '/' separate folders.
std::u16string DeriveBaseName(std::u16string_view path);

// Removes a folder with everything in it, silently and for good; true on success.
bool DeleteFolder(std::u16string_view folder);
