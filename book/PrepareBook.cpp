#include "book/PrepareBook.h"

#include <algorithm>
#include <memory>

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

enum class Extraction { Done, NotAnArchive, TooLarge };

// Unpacks every member into the current folder. A failed member is skipped; only an archive that
// cannot be opened, or one that uses up the bytes a book may take, ends the extraction.
Extraction ExtractAll(std::u16string_view sourcePath, std::uint64_t maxBytes, const std::u16string& folder,
                      ExtractionWatcher* watcher) {
    ArchiveHandle reader(OpenArchive(sourcePath, maxBytes));
    if (!reader) return Extraction::NotAnArchive;
    ArchiveItem countItem;
    if (!GetArchiveItem(reader.get(), -1, countItem)) return Extraction::NotAnArchive;
    if (watcher && !watcher->Follows(countItem.index, GetFileSizeOf(sourcePath).value_or(0))) watcher = nullptr;
    if (watcher) watcher->Started(folder, ListArchiveItems(reader.get()));
    for (std::int32_t i = 0; i < countItem.index; ++i) {
        ArchiveItem item;
        if (!GetArchiveItem(reader.get(), i, item)) continue;
        ExtractArchiveItem(reader.get(), i, item.name);
        if (ArchiveBudgetExhausted(reader.get())) return Extraction::TooLarge;
        if (watcher) watcher->Progressed(i + 1);
    }
    return Extraction::Done;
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

bool Prepare(EpubBook& book, std::uint64_t maxExtractedBytes, ExtractionWatcher* watcher) {
    SavedCurrentFolder saved;
    // The extraction runs in the work folder, where a relative source path would name nothing.
    std::u16string source = AbsolutePath(book.sourcePath);
    std::u16string root = GetWorkRoot();
    if (root.empty()) return false;

    std::unique_ptr<FolderLock> lock;
    std::u16string folder = ClaimWorkFolder(root, book.baseName, lock);
    if (folder.empty()) return false;
    DeleteFolder(folder);
    // Members must never land in whatever folder happened to be current.
    if (!CreateFolder(folder, true) || !SetCurrentFolder(folder)) {
        saved.Restore();
        return false;
    }
    EndOfExtraction end(watcher);
    Extraction outcome = ExtractAll(source, std::min(maxExtractedBytes, kMaxBookBytes), folder, watcher);
    saved.Restore();
    end.End(outcome == Extraction::Done);
    if (outcome == Extraction::TooLarge) DeleteFolder(folder);  // too big to leave lying about
    if (outcome != Extraction::Done) return false;              // an unopened book leaves its empty folder

    book.workFolderLock = std::move(lock);
    book.workFolder = folder;
    book.contentFolder = folder;
    book.packagePath.clear();
    return LocatePackageFiles(book);
}

}  // namespace

bool PrepareBook(EpubBook& book) { return PrepareBook(book, kMaxBookBytes); }

bool PrepareBook(EpubBook& book, std::uint64_t maxExtractedBytes) { return Prepare(book, maxExtractedBytes, nullptr); }

bool PrepareBook(EpubBook& book, ExtractionWatcher& watcher) { return Prepare(book, kMaxBookBytes, &watcher); }
