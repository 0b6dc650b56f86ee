#include "book/PrepareBook.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "book/Archive.h"
#include "book/EpubBook.h"
#include "book/LocatePackage.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "text/PathText.h"

namespace {

// A book called ".epub" has no base name; its folder must still be one of its own, never the root.
constexpr std::u16string_view kUnnamedFolder = u"unnamed-book";
// Other live conversions of books with the same base name make us try a few distinct names.
constexpr int kMaxFolderAttempts = 32;

unsigned DefaultExtractionThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxExtractionThreads);
}

// Picks the work folder and locks it, so that no other live process clears or reuses it. A folder
// left by a crashed process is not locked any more and is taken (and cleared) as usual.
std::u16string ClaimWorkFolder(const std::u16string& root, const std::u16string& baseName,
                               std::unique_ptr<FolderLock>& lock) {
    std::u16string name = baseName.empty() ? std::u16string(kUnnamedFolder) : baseName;
    for (int attempt = 1; attempt <= kMaxFolderAttempts; ++attempt) {
        std::u16string candidate = name;
        if (attempt > 1) {
            std::string digits = std::to_string(attempt);
            candidate += u'-';
            candidate.append(digits.begin(), digits.end());
        }
        std::u16string folder = JoinPath(root, candidate);
        if ((lock = FolderLock::TryLock(folder))) return folder;
    }
    return {};
}

// What a file that minizip cannot open as an archive is, judged by its first bytes.
BookProblem WhyNotAnArchive(std::u16string_view sourcePath) {
    if (!PathFileExists(sourcePath, LetterCase::Exact)) return BookProblem::MissingFile;
    std::optional<std::string> head = ReadFileBytes(sourcePath, 4, LetterCase::Exact);
    if (head && head->empty()) return BookProblem::EmptyFile;
    // A local header or an end record at the start, but no directory to be found: cut short.
    if (head && head->size() >= 2 && head->compare(0, 2, "PK") == 0) return BookProblem::ArchiveCutShort;
    return BookProblem::NotAnArchive;
}

// Unpacks every member into folder, on up to `threads` threads. A failed member is skipped (a
// damaged one is noted in the book); only an archive that cannot be opened, one that uses up the
// bytes a book may take, or a request to stop ends the extraction.
BookProblem ExtractAll(EpubBook& book, std::u16string_view sourcePath, std::uint64_t maxBytes,
                       const std::u16string& folder, ExtractionWatcher* watcher, unsigned threads) {
    ArchiveHandle reader(OpenArchive(sourcePath, folder, maxBytes));
    if (!reader) return WhyNotAnArchive(sourcePath);
    ArchiveItem counted;
    if (!GetArchiveItem(reader.get(), kArchiveMemberCount, counted)) return BookProblem::NotAnArchive;
    const std::int32_t memberCount = counted.index;
    const std::uint64_t archiveBytes = GetFileSizeOf(sourcePath, LetterCase::Exact).value_or(0);
    if (watcher && !watcher->Follows(memberCount, archiveBytes)) watcher = nullptr;
    threads = ExtractionThreadsFor(threads, archiveBytes);
    if (watcher) watcher->Started(folder, ListArchiveItems(reader.get()));
    ExtractAllOutcome outcome = ExtractAllArchiveItems(
        reader.get(), threads, [&book] { return book.StopRequested(); },
        [watcher](std::int32_t done) {
            if (watcher) watcher->Progressed(done);
        });
    if (outcome == ExtractAllOutcome::Stopped) return BookProblem::Stopped;
    if (outcome == ExtractAllOutcome::BudgetExhausted) return BookProblem::TooLarge;
    book.damagedMembers = DamagedArchiveItems(reader.get());
    return BookProblem::None;
}

// Tells the watcher that the extraction is over on every way out of it.
class EndOfExtraction {
public:
    explicit EndOfExtraction(ExtractionWatcher* watcher) : watcher_(watcher) {}
    ~EndOfExtraction() { End(false); }
    EndOfExtraction(const EndOfExtraction&) = delete;
    EndOfExtraction& operator=(const EndOfExtraction&) = delete;
    void End(bool complete) {
        if (watcher_) watcher_->Ended(complete);
        watcher_ = nullptr;
    }

private:
    ExtractionWatcher* watcher_;
};

bool Fail(EpubBook& book, BookProblem problem) {
    book.problem = problem;
    return false;
}

bool Prepare(EpubBook& book, std::uint64_t maxExtractedBytes, ExtractionWatcher* watcher, unsigned threads) {
    const std::u16string& source = book.sourcePath;
    std::u16string root = GetWorkRoot(&book.problemDetail);
    if (root.empty()) return Fail(book, BookProblem::NoWorkRoot);
    // What conversions that were killed left behind goes before this one adds to it.
    RemoveStaleWorkFolders(root);

    std::unique_ptr<FolderLock> lock;
    std::u16string folder = ClaimWorkFolder(root, book.baseName, lock);
    if (folder.empty()) return Fail(book, BookProblem::NoWorkRoot);
    DeleteFolder(folder);
    if (!CreateFolder(folder, true)) {
        DeleteFolder(folder);
        return Fail(book, BookProblem::NoWorkRoot);
    }
    EndOfExtraction end(watcher);
    BookProblem problem = ExtractAll(book, source, std::min(maxExtractedBytes, kMaxBookBytes), folder, watcher,
                                     threads ? threads : DefaultExtractionThreads());
    end.End(problem == BookProblem::None);
    if (problem != BookProblem::None) {
        // Removed while still locked, so that no other conversion meets it half cleared.
        DeleteFolder(folder);
        return Fail(book, problem);
    }

    book.workFolderLock = std::move(lock);
    book.workFolder = folder;
    book.contentFolder = folder;
    book.packagePath.clear();
    return LocatePackageFiles(book) || Fail(book, BookProblem::NoPackageDocument);
}

}  // namespace

unsigned ExtractionThreadsFor(unsigned allowed, std::uint64_t archiveBytes) {
    // A share begun pays too: the one large member of a mid-size book then has a thread to itself.
    const std::uint64_t paying =
        (archiveBytes + kArchiveBytesPerExtractionThread - 1) / kArchiveBytesPerExtractionThread;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(paying, 1, std::max(allowed, 1u)));
}

bool PrepareBook(EpubBook& book) { return PrepareBook(book, kMaxBookBytes); }

bool PrepareBook(EpubBook& book, std::uint64_t maxExtractedBytes) {
    return Prepare(book, maxExtractedBytes, nullptr, 0);
}

bool PrepareBook(EpubBook& book, ExtractionWatcher* watcher, unsigned threads) {
    return Prepare(book, kMaxBookBytes, watcher, threads);
}

bool PrepareBook(EpubBook& book, ExtractionWatcher& watcher, unsigned threads) {
    return Prepare(book, kMaxBookBytes, &watcher, threads);
}
