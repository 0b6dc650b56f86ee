#pragma once
// Unpacks a book into a work folder of its own and finds its package document and navigation file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/Archive.h"

struct EpubBook;

// Follows an extraction as it goes, so that its files can be read while the archive is still
// being unpacked. Called in this order, one call at a time: Started once and Ended once on the
// thread that runs PrepareBook, Progressed in between from whichever of the extraction's threads
// finished a member (done growing from call to call); Ended comes before PrepareBook removes
// anything or locates the package document. Nothing is called when the archive cannot be opened.
class ExtractionWatcher {
public:
    virtual ~ExtractionWatcher() = default;
    // Whether to follow an archive of this many members and bytes at all; when not, nothing
    // else is called but Ended.
    virtual bool Follows(std::int32_t /*members*/, std::uint64_t /*archiveBytes*/) { return true; }
    // Before the first member is written: the work folder, and the members in the order in
    // which they will be written (with those that will be refused, which may be among them).
    virtual void Started(const std::u16string& workFolder, const std::vector<ArchiveItem>& members) = 0;
    // Every member before position `done` of the archive has been written as far as it could be
    // (and its file closed); members after it may be written too, or still be in work.
    virtual void Progressed(std::int32_t done) = 0;
    // No member is written any more. complete is false when the extraction was given up (the book
    // then fails, and its work folder may be removed at once).
    virtual void Ended(bool complete) = 0;
};

inline constexpr unsigned kMaxExtractionThreads = 8;

// A thread unpacks about this many bytes of archive before it has paid for its start (the start,
// its memory arena, the hand-offs of the turn); an archive of at most one such share is unpacked
// by the calling thread alone.
inline constexpr std::uint64_t kArchiveBytesPerExtractionThread = 1u << 20;

// How many of `allowed` threads pay for unpacking an archive of archiveBytes: one per
// kArchiveBytesPerExtractionThread begun, at least one (the calling thread).
unsigned ExtractionThreadsFor(unsigned allowed, std::uint64_t archiveBytes);

// Extracts book.sourcePath into a fresh work folder below the work root, its members unpacked on
// one thread per core (at most kMaxExtractionThreads, and at most ExtractionThreadsFor its size),
// then locates the package document (and the navigation file, when there is one). True when the
// package document was found; then packagePath names an existing file inside workFolder and
// contentFolder is its folder. The process's current folder is neither used nor changed. False
// sets book.problem; a book that fails leaves no work folder behind. Members whose data is
// damaged are left out and listed in book.damagedMembers. Work folders that killed conversions
// left in the work root are removed first.
bool PrepareBook(EpubBook& book);

// The same with a bound of its own on the bytes that the extraction may write (at most the usual
// one). A book that reaches the bound gives false, and its work folder is removed.
bool PrepareBook(EpubBook& book, std::uint64_t maxExtractedBytes);

// The same, the extraction followed by watcher (when there is one), its members unpacked on up
// to `threads` threads (0: one per core, at most kMaxExtractionThreads).
bool PrepareBook(EpubBook& book, ExtractionWatcher* watcher, unsigned threads);
bool PrepareBook(EpubBook& book, ExtractionWatcher& watcher, unsigned threads = 0);
