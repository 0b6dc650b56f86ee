#include "assembly/ConvertBook.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "assembly/BookText.h"
#include "epub/ChapterPath.h"
#include "assembly/ChapterWorkers.h"
#include "epub/EncryptedFiles.h"
#include "assembly/ExtractionProgress.h"
#include "assembly/NavDocumentTitles.h"
#include "epub/NavigationTitles.h"
#include "epub/PackageDocument.h"
#include "epub/SpineItems.h"
#include "book/EpubBook.h"
#include "book/LocatePackage.h"
#include "book/PrepareBook.h"
#include "chapter/ChapterFileToText.h"
#include "platform/BusyIndicator.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "xml/XmlCursor.h"
#include "text/Ascii.h"
#include "text/PathText.h"

namespace {

void AppendBookInformation(const EpubBook& book, std::u16string& text) {
    const std::pair<const char16_t*, const std::u16string*> lines[] = {
        {u"书名：", &book.title},
        {u"作者：", &book.creator},
        {u"出版社：", &book.publisher},
        {u"描述：", &book.description},
    };
    for (const auto& [label, value] : lines)
        if (!value->empty()) text += label + *value + u"\r\n\r\n";
    text += u"\r\n";
}

// Finds a spine entry's manifest position: first at the expected position (the one after the
// last entry's), else the first item with that id. The index of first positions keeps spines
// that run against manifest order linear.
class ManifestLookup {
public:
    explicit ManifestLookup(const std::vector<ManifestItem>& items) : items_(items) {}

    // The manifest position of idref, or npos; the expected position moves on by one either way.
    std::size_t Find(const std::u16string& idref) {
        std::size_t found = npos;
        if (expected_ < items_.size() && items_[expected_].id == idref) {
            found = expected_;
        } else {
            if (firstPositions_.empty())
                for (std::size_t k = items_.size(); k-- > 0;) firstPositions_[items_[k].id] = k;
            auto it = firstPositions_.find(idref);
            if (it != firstPositions_.end()) found = expected_ = it->second;
        }
        ++expected_;
        return found;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    const std::vector<ManifestItem>& items_;
    std::size_t expected_ = 0;
    std::unordered_map<std::u16string, std::size_t> firstPositions_;
};

// Space, tab, line breaks, no-break and ideographic spaces: what a page of nothing shows.
bool IsBlankText(std::u16string_view text) {
    return text.find_first_not_of(u" \t\r\n\u00A0\u3000") == std::u16string_view::npos;
}

// The href of the item that gives each spine entry's text, in reading order; empty for an entry
// that keeps its place but gives only its separator (a picture, a font or a sound in the spine).
// Entries that match no item, or an item without href, are left out.
std::vector<std::u16string> ListChapterHrefs(const EpubBook& book) {
    ManifestLookup lookup(book.manifest);
    SpineItems items(book);
    std::vector<std::u16string> hrefs;
    for (const std::u16string& idref : book.spineIdrefs) {
        std::size_t k = lookup.Find(idref);
        if (k == ManifestLookup::npos || book.manifest[k].href.empty()) continue;
        std::size_t source = items.TextItem(k);
        hrefs.push_back(source == SpineItems::kBinary ? std::u16string() : book.manifest[source].href);
    }
    return hrefs;
}

// The chapter file of an href; empty when there is none to read: no href, a file that is
// missing, or one that is encrypted.
std::u16string ChapterFile(const EpubBook& book, const std::u16string& href, NativePathResolver& names,
                           const EncryptedFiles& encrypted) {
    if (href.empty()) return {};
    std::u16string path = ResolveChapterPath(book, href, names);
    if (!path.empty() && encrypted.Contains(path)) path.clear();
    return path;
}

// The chapter file of each spine entry, in reading order, found before any is converted (so
// that the threads converting them share nothing but this list). An empty path stands for an
// entry that keeps its place but gives only its separator.
struct ChapterPlan {
    std::vector<std::u16string> paths;
    std::vector<std::uint64_t> sizes;       // each file's size, a measure of the memory its conversion takes
    bool anyFile = false;                   // whether any path is left to read
    std::uint64_t fileBytes = 0;            // the files' sizes, which bound their text
    std::vector<std::u16string> lostHrefs;  // of entries whose file is not in the work folder
};

ChapterPlan PlanChapters(const EpubBook& book) {
    NativePathResolver names;  // nothing changes the work folder while the chapters are read
    EncryptedFiles encrypted(book, names);
    ChapterPlan plan;
    for (const std::u16string& href : ListChapterHrefs(book)) {
        std::u16string path = ChapterFile(book, href, names, encrypted);
        std::uint64_t size = 0;
        if (!path.empty()) {
            plan.anyFile = true;
            size = GetFileSizeOf(path).value_or(0);
            plan.fileBytes += size;
        } else if (!href.empty() && ResolveChapterPath(book, href, names).empty()) {
            plan.lostHrefs.push_back(href);
        }
        plan.paths.push_back(std::move(path));
        plan.sizes.push_back(size);
    }
    return plan;
}

// A file's path as the book names it, for the user: relative to the work folder, '/' between
// folders, "." and ".." resolved; and the key under which every spelling of it compares equal
// (books made on Windows name their files in any letter case).
std::u16string MemberName(const EpubBook& book, const std::u16string& path) {
    std::string native = ToNativePath(path), folder = ToNativePath(book.workFolder);
    if (native.size() > folder.size() && native.compare(0, folder.size(), folder) == 0)
        native.erase(0, folder.size() + 1);
    std::u16string name = FromNativePath(native).value_or(path);
    std::replace(name.begin(), name.end(), u'\\', u'/');
    return name;
}

std::string MemberKey(const std::u16string& path) { return ToLowerAscii(ToNativePath(path)); }

// The spine chapters whose file the book lacks, or whose data in the archive is damaged, each
// named by the navigation's label for its file where there is one.
std::vector<LostChapter> DescribeLostChapters(const EpubBook& book, const std::vector<std::u16string>& hrefs) {
    std::vector<LostChapter> lost;
    if (hrefs.empty()) return lost;
    std::unordered_map<std::string, std::u16string> labels;
    for (auto& [src, label] : NavigationEntries(book))
        labels.emplace(MemberKey(JoinPath(FolderOf(book.navPath), DecodeHref(src))), std::move(label));
    std::unordered_map<std::string, bool> damaged;
    for (const std::u16string& member : book.damagedMembers)
        damaged[MemberKey(JoinPath(book.workFolder, member))] = true;
    for (const std::u16string& href : hrefs) {
        const std::u16string path = JoinPath(book.contentFolder, DecodeHref(href));
        const std::string key = MemberKey(path);
        auto label = labels.find(key);
        lost.push_back(
            {label == labels.end() ? std::u16string() : label->second, MemberName(book, path), damaged.count(key) > 0});
    }
    return lost;
}

constexpr std::u16string_view kChapterSeparator = u"\r\n\r\n";

struct TextTooLong {};
struct ConversionStopped {};

// Hands each chapter's text and its separator to the sink in reading order, and notes whether
// any chapter gave more than white space (ciphertext and blank pages are no text).
class ChapterDelivery {
public:
    ChapterDelivery(BookTextSink& sink, std::size_t maxUnits) : sink_(sink), maxUnits_(maxUnits) {}
    void operator()(std::size_t, std::u16string&& plain) {
        anyText_ = anyText_ || !IsBlankText(plain);
        sink_.Append(plain);
        std::u16string().swap(plain);
        sink_.Append(kChapterSeparator);
        if (sink_.Units() > maxUnits_) throw TextTooLong{};
    }
    bool AnyText() const { return anyText_; }

private:
    BookTextSink& sink_;
    const std::size_t maxUnits_;
    bool anyText_ = false;
};

// Appends every planned chapter. False when there is no text to give: no chapter gave anything
// but white space (every one missing, binary, encrypted or blank), or the text outgrows maxUnits.
bool AppendChapters(const EpubBook& book, const ChapterPlan& plan, ConversionModeValue mode, unsigned workers,
                    BookTextSink& sink, std::size_t maxUnits) {
    if (!plan.anyFile) return false;
    sink.Expect(static_cast<std::size_t>(std::min<std::uint64_t>(plan.fileBytes, maxUnits)) +
                plan.paths.size() * kChapterSeparator.size());
    auto convert = [&book, &plan, mode](std::size_t i) {
        if (book.StopRequested()) throw ConversionStopped{};
        const std::u16string& path = plan.paths[i];
        return path.empty() ? std::u16string() : ChapterFileToText(path, mode);
    };
    ChapterDelivery deliver(sink, maxUnits);
    try {
        ConvertChaptersInOrder(plan.paths.size(), workers, convert, std::ref(deliver), plan.sizes);
    } catch (const TextTooLong&) {
        return false;
    }
    return deliver.AnyText();
}

// The NCX when the book has one, else the EPUB 3 navigation document.
void AppendChapterTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text) {
    std::u16string navDocument = book.navPath.empty() ? FindNavDocument(book) : std::u16string();
    if (navDocument.empty()) AppendNavigationTitles(book, cursor, text);
    else AppendNavDocumentTitles(book, navDocument, text);
}

// The information and title blocks of a prepared book.
std::u16string BookHead(const EpubBook& book, XmlCursor& cursor, bool withBookInfo, bool withChapterTitles) {
    std::u16string head;
    if (withBookInfo) AppendBookInformation(book, head);
    if (withChapterTitles) AppendChapterTitles(book, cursor, head);
    return head;
}

// A record of the book that reads the work folder but leaves it, which belongs to the real one.
struct BorrowedBook : EpubBook {
    explicit BorrowedBook(const std::u16string& folder) {
        workFolder = folder;
        contentFolder = folder;
    }
    ~BorrowedBook() { workFolder.clear(); }
    BorrowedBook(const BorrowedBook&) = delete;
    BorrowedBook& operator=(const BorrowedBook&) = delete;
};

struct ExtractionGivenUp {};

// The book's text written while the archive is still being unpacked: the package document is
// read as soon as its files are final, and each chapter is converted as soon as its file is. It
// runs beside the extraction and writes to the sink in reading order as usual. Whether its work stands is decided once
// the extraction is over, by comparing what it found (the head, the chapter files) with what the finished folder gives.
class EarlyRun {
public:
    EarlyRun(const EpubBook& owner, bool withBookInfo, bool withChapterTitles, std::size_t maxUnits,
             ConversionModeValue mode, unsigned workers, BookTextSink& sink, ExtractionProgress& progress)
        : owner_(owner), withBookInfo_(withBookInfo), withChapterTitles_(withChapterTitles), maxUnits_(maxUnits),
          mode_(mode), workers_(workers), sink_(sink), progress_(progress) {}

    void Run() {
        // An extraction given up removes its folder only once this run has stopped reading it.
        if (!progress_.BeginReading()) return;
        try {
            RunChapters();
        } catch (...) {
            finished_ = false;  // whatever went wrong, the real run will meet it again
        }
        progress_.EndReading();
    }

    // Whether the sink holds anything of this run.
    bool Wrote() const { return wrote_; }
    // The run's answer, when it stands for the finished folder's head and plan.
    std::optional<bool> Outcome(const std::u16string& head, const ChapterPlan& plan) const {
        if (finished_ && head == head_ && plan.paths == paths_) return result_;
        return std::nullopt;
    }

private:
    void RunChapters() {
        std::optional<std::u16string> folder = progress_.WaitUntilStarted();
        if (!folder || !progress_.WaitForPackageFiles()) return;
        BorrowedBook book(*folder);
        if (!LocatePackageFiles(book)) return;
        XmlCursor cursor;
        ReadPackageDocument(book, cursor);
        if (withChapterTitles_ && book.navPath.empty() && !WaitForHref(book, NavDocumentHref(book))) return;
        head_ = BookHead(book, cursor, withBookInfo_, withChapterTitles_);
        wrote_ = true;
        sink_.Append(head_);
        if (sink_.Units() > maxUnits_) return;

        NativePathResolver names;  // the encryption list is final; only its files' names are read
        const EncryptedFiles encrypted(book, names);
        const std::vector<std::u16string> hrefs = ListChapterHrefs(book);
        std::vector<std::uint64_t> sizes;
        for (const std::u16string& href : hrefs)
            sizes.push_back(href.empty() ? 0 : progress_.MemberSize(JoinPath(book.contentFolder, href)));
        paths_.assign(hrefs.size(), std::u16string());
        auto convert = [&](std::size_t i) {
            if (owner_.StopRequested()) throw ConversionStopped{};
            if (!WaitForHref(book, hrefs[i])) throw ExtractionGivenUp{};
            // The folder is still filling: its names are read afresh for each chapter.
            NativePathResolver freshNames;
            paths_[i] = ChapterFile(book, hrefs[i], freshNames, encrypted);
            return paths_[i].empty() ? std::u16string() : ChapterFileToText(paths_[i], mode_);
        };
        ChapterDelivery deliver(sink_, maxUnits_);
        try {
            ConvertChaptersInOrder(hrefs.size(), workers_, convert, std::ref(deliver), sizes);
        } catch (const TextTooLong&) {
            return;
        }
        bool anyFile = std::any_of(paths_.begin(), paths_.end(), [](const std::u16string& p) { return !p.empty(); });
        result_ = anyFile && deliver.AnyText();
        finished_ = true;
    }

    // Waits until the files that an href may name are final.
    bool WaitForHref(const EpubBook& book, const std::u16string& href) {
        if (href.empty()) return true;
        return progress_.WaitUntilFinal(JoinPath(book.contentFolder, href)) &&
               progress_.WaitUntilFinal(JoinPath(book.contentFolder, DecodeHref(href)));
    }

    const EpubBook& owner_;
    const bool withBookInfo_, withChapterTitles_;
    const std::size_t maxUnits_;
    const ConversionModeValue mode_;
    const unsigned workers_;
    BookTextSink& sink_;
    ExtractionProgress& progress_;
    bool finished_ = false, wrote_ = false, result_ = false;
    std::u16string head_;
    std::vector<std::u16string> paths_;
};

// Unpacks the book on a thread of its own while the calling thread converts what is unpacked
// meanwhile. Without a thread it unpacks on the calling one.
class ExtractionThread {
public:
    ExtractionThread(EpubBook& book, ExtractionProgress& progress, unsigned threads) : threads_(threads) {
        try {
            thread_ = std::thread([this, &book, &progress] { Extract(book, progress); });
        } catch (const std::system_error&) {
            Extract(book, progress);
        }
    }
    ~ExtractionThread() { Join(); }
    ExtractionThread(const ExtractionThread&) = delete;
    ExtractionThread& operator=(const ExtractionThread&) = delete;

    // Whether the book was prepared; a failure of the extraction is passed on here.
    bool Prepared() {
        Join();
        if (error_) std::rethrow_exception(error_);
        return prepared_;
    }

private:
    void Extract(EpubBook& book, ExtractionProgress& progress) {
        try {
            prepared_ = PrepareBook(book, progress, threads_);
        } catch (...) {
            error_ = std::current_exception();
        }
        // An archive that never opened, or a book without package document: nothing to wait for.
        if (!prepared_) progress.Abandon();
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    const unsigned threads_;
    bool prepared_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

bool NoText(EpubBook& book) {
    book.problem = BookProblem::NoText;
    return false;
}

bool Stopped(EpubBook& book) {
    book.problem = BookProblem::Stopped;
    return false;
}

class StringSink : public BookTextSink {
public:
    explicit StringSink(std::u16string& text) : text_(text) {}
    void Expect(std::size_t units) override { text_.reserve(text_.size() + units); }

private:
    void Take(std::u16string_view piece) override { text_.append(piece); }
    void Restart() override { text_.clear(); }
    std::u16string& text_;
};

}  // namespace

bool WriteBookText(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxUnits, BookTextSink& sink,
                   unsigned workers) {
    // Read once, before any thread starts: nothing may change it while they run.
    const ConversionModeValue mode = ConversionMode;
    workers = ChapterWorkerCount(workers);
    ExtractionProgress progress;
    EarlyRun early(book, withBookInfo, withChapterTitles, maxUnits, mode, workers, sink, progress);
    bool prepared;
    {
        // The early run's memory is the calling thread's, which goes on to use it again.
        ExtractionThread extraction(book, progress, workers);
        early.Run();  // until its book is written, or it gives up
        prepared = extraction.Prepared();
    }
    if (!prepared) {
        if (early.Wrote()) sink.Rewind();
        return false;
    }
    XmlCursor cursor;
    ReadPackageDocument(book, cursor);
    std::u16string head = BookHead(book, cursor, withBookInfo, withChapterTitles);
    ChapterPlan plan = PlanChapters(book);
    book.lostChapters = DescribeLostChapters(book, plan.lostHrefs);
    if (book.StopRequested()) return Stopped(book);
    if (std::optional<bool> outcome = early.Outcome(head, plan)) return *outcome || NoText(book);
    if (early.Wrote()) sink.Rewind();
    sink.Append(head);
    try {
        return (sink.Units() <= maxUnits && AppendChapters(book, plan, mode, workers, sink, maxUnits)) || NoText(book);
    } catch (const ConversionStopped&) {
        return Stopped(book);
    }
}

std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles) {
    return ConvertBook(book, withBookInfo, withChapterTitles, kMaxBookTextUnits);
}

std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxTextUnits,
                           unsigned workers) {
    BusyScope busy;
    try {
        std::u16string text;
        StringSink sink(text);
        if (!WriteBookText(book, withBookInfo, withChapterTitles, std::min(maxTextUnits, kMaxBookTextUnits), sink,
                           workers))
            return {};
        return text;
    } catch (const std::bad_alloc&) {
        // A book too large for this machine's memory fails like a book that gives no text.
        return {};
    }
}
