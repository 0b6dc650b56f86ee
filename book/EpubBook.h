#pragma once
// The book record: everything one conversion knows about one EPUB file.

#include <memory>
#include <string>
#include <vector>

#include "book/StopCheck.h"

class FolderLock;

// Why a book gave no text, as far as the conversion could tell.
enum class BookProblem {
    None,
    NoWorkRoot,         // the folder for work folders cannot be made (problemDetail says why)
    MissingFile,        // no file at the book's path
    NotAnArchive,       // the file is no ZIP archive
    EmptyFile,          // the file holds no byte
    ArchiveCutShort,    // a ZIP archive whose directory is missing or damaged: cut short, mostly
    TooLarge,           // it unpacks to more than a book may
    NoPackageDocument,  // an archive without a package document
    NoText,             // the package document leads to no text
    Stopped,            // the user asked the conversion to stop
};

// A spine chapter that gave no text because its file could not be read.
struct LostChapter {
    std::u16string title;   // the navigation's label for the file; empty when it has none
    std::u16string member;  // the file's path inside the book, as the href leads to it
    bool damaged = false;   // its data in the archive is damaged; otherwise the book lacks it
};

// One item of the package document's manifest, its attributes as written (empty when absent):
// which items are no text documents, what stands in for them, and which one is the navigation
// document.
struct ManifestItem {
    std::u16string id, href, mediaType, fallback, properties;
};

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
    std::u16string language;             // the first dc:language; not part of the book-information block
    std::u16string identifier;           // the first dc:identifier; likewise
    std::vector<ManifestItem> manifest;  // in document order
    std::vector<std::u16string> spineIdrefs;

    // Keeps other processes from clearing or reusing the work folder while this record lives.
    std::unique_ptr<FolderLock> workFolderLock;

    // Set by whoever runs the conversion; when it asks to stop, the extraction and the chapters
    // stop at the next member or chapter, and the book gives no text (problem Stopped).
    StopCheck stop;
    bool StopRequested() const { return stop.Requested(); }

    // What went wrong, for those who tell the user more than that the book gave no text.
    BookProblem problem = BookProblem::None;
    std::u16string problemDetail;
    // Members whose data failed its check or could not be inflated: their files are left out,
    // not written in part. Paths as the archive names them.
    std::vector<std::u16string> damagedMembers;
    // The spine chapters that gave no text for want of their file, in reading order.
    std::vector<LostChapter> lostChapters;
};

// The file name's text before its first '.'; empty when the name has no '.', begins with one,
// or is empty. Both '\' and '/' separate folders.
std::u16string DeriveBaseName(std::u16string_view path);

// Removes a folder with everything in it, silently and for good; true on success.
bool DeleteFolder(std::u16string_view folder);

// Removes the work folders below root (and their lock files) that no live conversion holds:
// those left by a process that was killed or crashed. A folder in use is never touched.
void RemoveStaleWorkFolders(std::u16string_view root);
