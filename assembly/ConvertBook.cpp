#include "assembly/ConvertBook.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "assembly/BookText.h"
#include "epub/ChapterPath.h"
#include "assembly/ChapterPlan.h"
#include "assembly/ChapterWorkers.h"
#include "epub/EncryptedFiles.h"
#include "assembly/ExtractionProgress.h"
#include "assembly/NavDocumentTitles.h"
#include "epub/NavigationTitles.h"
#include "epub/PackageDocument.h"
#include "book/EpubBook.h"
#include "book/LocatePackage.h"
#include "book/PrepareBook.h"
#include "chapter/ChapterFileToText.h"
#include "chinese/ChineseConversion.h"
#include "platform/BusyIndicator.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "xml/XmlCursor.h"
#include "text/Utf.h"
#include "text/PathText.h"

namespace {

// The labels are the program's own words; only the book's values are the book's Chinese. Big5
// cannot hold the Simplified 书, so a Big5 text gets the labels in Traditional characters rather
// than a '?' and a replacement warning in every book.
struct BookInfoLabels {
    const char16_t *title, *creator, *publisher, *description;
};
constexpr BookInfoLabels kSimplifiedLabels{u"书名：", u"作者：", u"出版社：", u"描述："};
constexpr BookInfoLabels kTraditionalLabels{u"書名：", u"作者：", u"出版社：", u"描述："};

void AppendBookInformation(const EpubBook& book, const ConvertOptions& options, std::u16string& text) {
    const BookInfoLabels& labels = options.form.encoding == TextEncoding::Big5 ? kTraditionalLabels : kSimplifiedLabels;
    const std::pair<const char16_t*, const std::u16string*> lines[] = {
        {labels.title, &book.title},
        {labels.creator, &book.creator},
        {labels.publisher, &book.publisher},
        {labels.description, &book.description},
    };
    const ChineseConverter* chinese = options.chinese.get();
    for (const auto& [label, value] : lines) {
        if (value->empty()) continue;
        text += label;
        text += chinese ? ConvertedChinese(*chinese, *value) : *value;
        text += u"\r\n\r\n";
    }
    text += u"\r\n";
}

constexpr std::u16string_view kChapterSeparator = u"\r\n\r\n";

struct TextTooLong {};
struct ConversionStopped {};

// What reaches a sink that cannot take text back waits here until the book shows that it has
// text: the head and any blank chapters before the first with text. For a sink that can rewind
// it passes everything on at once.
class HeldText : public BookTextSink {
public:
    explicit HeldText(BookTextSink& target) : target_(target), holds_(!target.CanRewind()), holding_(holds_) {}
    void Expect(std::size_t units) override { target_.Expect(units); }
    bool CanRewind() const override { return target_.CanRewind(); }
    // The text stands: what waited goes on, and so does everything after it.
    void Release() {
        if (!holding_) return;
        holding_ = false;
        target_.Append(held_);
        std::u16string().swap(held_);
    }

private:
    void Take(std::u16string_view piece) override {
        if (holding_) held_.append(piece);
        else target_.Append(piece);
    }
    void Restart() override {
        held_.clear();
        holding_ = holds_;
        target_.Rewind();
    }
    BookTextSink& target_;
    const bool holds_;
    bool holding_;
    std::u16string held_;
};

// Hands each chapter's text and its separator to the sink in reading order, and counts the
// chapters that gave more than white space (ciphertext and blank pages are no text).
class ChapterDelivery {
public:
    ChapterDelivery(HeldText& sink, std::size_t maxUnits) : sink_(sink), maxUnits_(maxUnits) {}
    // The text of one entry; an entry that repeats the one before gives the same text again.
    void Give(std::u16string_view plain) {
        if (!IsBlankText(plain)) {
            ++chapters_;
            sink_.Release();
        }
        sink_.Append(plain);
        sink_.Append(kChapterSeparator);
        if (sink_.Units() > maxUnits_) throw TextTooLong{};
    }
    std::uint32_t Chapters() const { return chapters_; }

private:
    HeldText& sink_;
    const std::size_t maxUnits_;
    std::uint32_t chapters_ = 0;
};

// A chapter's plain text, on a worker thread: converted Simplified <-> Traditional there too, by
// a converter of the pool that no other thread is using meanwhile.
std::u16string ChapterText(const std::u16string& path, ConversionModeValue mode, ChineseConverterPool* chinese) {
    if (path.empty()) return {};
    std::u16string text = ChapterFileToText(path, mode);
    if (chinese) chinese->Convert(text);
    return text;
}

// Where each run of entries in a row that read one file begins (sameAsBefore(i): entry i reads
// the file of entry i - 1), then the count: run r is entries starts[r] to starts[r + 1].
std::vector<std::size_t> RunStarts(std::size_t count, const std::function<bool(std::size_t)>& sameAsBefore) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < count; ++i)
        if (i == 0 || !sameAsBefore(i)) starts.push_back(i);
    starts.push_back(count);
    return starts;
}

// Converts each run once, convert(first, end) on up to `allowed` workers (as many as the files'
// sizes pay for in this mode), and gives every entry of the run its text in reading order.
void ConvertRunsInOrder(const std::vector<std::size_t>& starts, std::span<const std::uint64_t> entrySizes,
                        unsigned allowed, ConversionModeValue mode,
                        const std::function<std::u16string(std::size_t, std::size_t)>& convert,
                        ChapterDelivery& deliver) {
    const std::size_t runs = starts.size() - 1;
    std::vector<std::uint64_t> sizes(runs);
    std::uint64_t bytes = 0;
    for (std::size_t r = 0; r < runs; ++r) bytes += sizes[r] = entrySizes[starts[r]];
    // Accuracy-first spends about twice the time on each byte, so half the bytes pay for a worker.
    const std::uint64_t work = mode == AccuracyFirst ? 2 * bytes : bytes;
    ConvertChaptersInOrder(
        runs, ChapterWorkersFor(allowed, work), [&](std::size_t r) { return convert(starts[r], starts[r + 1]); },
        [&](std::size_t r, std::u16string&& text) {
            for (std::size_t i = starts[r]; i < starts[r + 1]; ++i) deliver.Give(text);
            std::u16string().swap(text);
        },
        sizes);
}

// Appends every planned chapter. The count of chapters with text; 0 when there is no text to
// give: no chapter gave anything but white space (every one missing, binary, encrypted or blank),
// or the text outgrows maxUnits.
std::uint32_t AppendChapters(const EpubBook& book, const ChapterPlan& plan, ConversionModeValue mode,
                             ChineseConverterPool* chinese, unsigned workers, HeldText& sink, std::size_t maxUnits) {
    if (!plan.anyFile) return 0;
    sink.Expect(static_cast<std::size_t>(std::min<std::uint64_t>(plan.fileBytes, maxUnits)) +
                plan.paths.size() * kChapterSeparator.size());
    auto convert = [&book, &plan, mode, chinese](std::size_t first, std::size_t) {
        if (book.StopRequested()) throw ConversionStopped{};
        return ChapterText(plan.paths[first], mode, chinese);
    };
    ChapterDelivery deliver(sink, maxUnits);
    try {
        const std::vector<std::size_t> starts =
            RunStarts(plan.paths.size(), [&plan](std::size_t i) { return plan.paths[i] == plan.paths[i - 1]; });
        ConvertRunsInOrder(starts, plan.sizes, workers, mode, convert, deliver);
    } catch (const TextTooLong&) {
        return 0;
    }
    return deliver.Chapters();
}

// The NCX when the book has one, else the EPUB 3 navigation document.
void AppendChapterTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text) {
    std::u16string navDocument = book.navPath.empty() ? FindNavDocument(book) : std::u16string();
    if (navDocument.empty()) AppendNavigationTitles(book, cursor, text);
    else AppendNavDocumentTitles(book, navDocument, text);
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
// Entries taken for one run whose files turn out to differ (a file named like another's href with
// its fragment): the run after the extraction sorts them out.
struct RunOfManyFiles {};

// The book's text written while the archive is still being unpacked: the package document is
// read as soon as its files are final, and each chapter is converted as soon as its file is. It
// runs beside the extraction and writes to the sink in reading order as usual. Whether its work
// stands is decided once the extraction is over, by comparing what it found (the head, the
// chapter files) with what the finished folder gives; a sink that cannot take its text back is
// never given any.
class EarlyRun {
public:
    EarlyRun(const EpubBook& owner, const ConvertOptions& options, ChineseConverterPool* chinese, std::size_t maxUnits,
             unsigned workers, HeldText& sink, ExtractionProgress& progress)
        : owner_(owner), options_(options), chinese_(chinese), maxUnits_(maxUnits), workers_(workers), sink_(sink),
          progress_(progress) {}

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
    // The chapters with text that the run gave, when it stands for the finished folder's head and plan.
    std::optional<std::uint32_t> Outcome(const std::u16string& head, const ChapterPlan& plan) const {
        if (finished_ && head == head_ && plan.paths == paths_) return chapters_;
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
        if (options_.withChapterTitles && book.navPath.empty() && !WaitForHref(book, NavDocumentHref(book))) return;
        head_ = BookHead(book, cursor, options_);
        wrote_ = true;
        sink_.Append(head_);
        if (sink_.Units() > maxUnits_) return;

        NativePathResolver names;  // the encryption list is final; only its files' names are read
        const EncryptedFiles encrypted(book, names);
        const std::vector<SpineChapter> chapters = ListSpineChapters(book);
        std::vector<std::uint64_t> sizes;
        for (const SpineChapter& chapter : chapters)
            sizes.push_back(chapter.textHref.empty() ? 0 : ChapterFileSize(book, chapter.textHref));
        paths_.assign(chapters.size(), std::u16string());
        // Entries whose hrefs name one file (fragments aside) are one run: the run is converted
        // once, provided that the finished folder gives every one of them the same file.
        auto sameAsBefore = [&chapters](std::size_t i) {
            return DecodeHref(chapters[i].textHref) == DecodeHref(chapters[i - 1].textHref);
        };
        auto convert = [&](std::size_t first, std::size_t end) {
            if (owner_.StopRequested()) throw ConversionStopped{};
            for (std::size_t i = first; i < end; ++i)
                if (!WaitForHref(book, chapters[i].textHref)) throw ExtractionGivenUp{};
            // The folder is still filling: its names are read afresh for each run.
            NativePathResolver freshNames;
            for (std::size_t i = first; i < end; ++i) {
                paths_[i] = ChapterFile(book, chapters[i].textHref, freshNames, encrypted);
                if (paths_[i] != paths_[first]) throw RunOfManyFiles{};
            }
            return ChapterText(paths_[first], options_.mode, chinese_);
        };
        ChapterDelivery deliver(sink_, maxUnits_);
        try {
            ConvertRunsInOrder(RunStarts(chapters.size(), sameAsBefore), sizes, workers_, options_.mode, convert,
                               deliver);
        } catch (const TextTooLong&) {
            return;
        }
        bool anyFile = std::any_of(paths_.begin(), paths_.end(), [](const std::u16string& p) { return !p.empty(); });
        chapters_ = anyFile ? deliver.Chapters() : 0;
        finished_ = true;
    }

    // The size of the member that an href names, literally or without its fragment.
    std::uint64_t ChapterFileSize(const EpubBook& book, const std::u16string& href) const {
        const std::uint64_t literal = progress_.MemberSize(JoinPath(book.contentFolder, href));
        return literal ? literal : progress_.MemberSize(JoinPath(book.contentFolder, DecodeHref(href)));
    }

    // Waits until the files that an href may name are final.
    bool WaitForHref(const EpubBook& book, const std::u16string& href) {
        if (href.empty()) return true;
        return progress_.WaitUntilFinal(JoinPath(book.contentFolder, href)) &&
               progress_.WaitUntilFinal(JoinPath(book.contentFolder, DecodeHref(href)));
    }

    const EpubBook& owner_;
    const ConvertOptions& options_;
    ChineseConverterPool* chinese_;
    const std::size_t maxUnits_;
    const unsigned workers_;
    HeldText& sink_;
    ExtractionProgress& progress_;
    bool finished_ = false, wrote_ = false;
    std::uint32_t chapters_ = 0;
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

BookResult Ended(EpubBook& book, BookOutcome outcome, BookProblem problem) {
    book.problem = problem;
    return ResultOf(book, outcome);
}

BookResult Converted(const EpubBook& book, std::uint32_t chapters) {
    BookResult result = ResultOf(book, BookOutcome::Converted);
    result.chapters = chapters;
    return result;
}

BookResult TextOrNone(EpubBook& book, std::uint32_t chapters) {
    return chapters ? Converted(book, chapters) : Ended(book, BookOutcome::NoText, BookProblem::NoText);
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

BookResult ConvertInMemory(EpubBook& book, const ConvertOptions& options, std::size_t maxTextUnits,
                           std::u16string& text) {
    BusyScope busy;
    text.clear();
    BookResult result;
    try {
        StringSink sink(text);
        result = WriteBookText(book, options, std::min(maxTextUnits, kMaxBookTextUnits), sink);
    } catch (const std::bad_alloc&) {
        // A book too large for this machine's memory fails like a book that gives no text.
        result = ResultOf(book, BookOutcome::NoText);
    }
    if (result.outcome != BookOutcome::Converted) std::u16string().swap(text);
    bool afterHigh = false;
    result.characters = CountCodePoints(text, afterHigh);
    return result;
}

}  // namespace

std::u16string BookHead(const EpubBook& book, XmlCursor& cursor, const ConvertOptions& options) {
    std::u16string head;
    if (options.withBookInfo) AppendBookInformation(book, options, head);
    if (options.withChapterTitles) {
        // The block holds nothing but the navigation's own texts, line by line.
        std::u16string titles;
        AppendChapterTitles(book, cursor, titles);
        if (options.chinese) ConvertChinese(*options.chinese, titles);
        head += titles;
    }
    return head;
}

BookResult ResultOf(const EpubBook& book, BookOutcome outcome) {
    BookResult result;
    result.outcome = outcome;
    result.problem = book.problem;
    result.problemDetail = book.problemDetail;
    result.lostChapters = book.lostChapters;
    return result;
}

BookResult WriteBookText(EpubBook& book, const ConvertOptions& options, std::size_t maxUnits, BookTextSink& target) {
    book.stop = options.stop;
    // The threads the book may use; each part of the work takes as many of them as its size pays for.
    const unsigned workers = ChapterWorkerCount(options.chapterWorkers);
    HeldText sink(target);
    ExtractionProgress progress;
    std::optional<ChineseConverterPool> chinese;
    if (options.chinese) chinese.emplace(options.chinese);
    ChineseConverterPool* pool = chinese ? &*chinese : nullptr;
    EarlyRun early(book, options, pool, maxUnits, workers, sink, progress);
    bool prepared;
    if (sink.CanRewind() &&
        ExtractionProgress::MayFollow(GetFileSizeOf(book.sourcePath, LetterCase::Exact).value_or(0))) {
        // The early run's memory is the calling thread's, which goes on to use it again.
        ExtractionThread extraction(book, progress, workers);
        early.Run();  // until its book is written, or it gives up
        prepared = extraction.Prepared();
    } else {
        prepared = PrepareBook(book, nullptr, workers);
    }
    if (!prepared) {
        if (early.Wrote()) sink.Rewind();
        return ResultOf(book, book.problem == BookProblem::Stopped ? BookOutcome::Stopped : BookOutcome::NotOpened);
    }
    XmlCursor cursor;
    ReadPackageDocument(book, cursor);
    std::u16string head = BookHead(book, cursor, options);
    ChapterPlan plan = PlanChapters(book);
    book.lostChapters = DescribeLostChapters(book, plan.lostHrefs);
    if (book.StopRequested()) return Ended(book, BookOutcome::Stopped, BookProblem::Stopped);
    if (std::optional<std::uint32_t> chapters = early.Outcome(head, plan)) return TextOrNone(book, *chapters);
    if (early.Wrote()) sink.Rewind();
    MeasureChapterFiles(plan);
    sink.Append(head);
    try {
        const std::uint32_t chapters =
            sink.Units() <= maxUnits ? AppendChapters(book, plan, options.mode, pool, workers, sink, maxUnits) : 0;
        return TextOrNone(book, chapters);
    } catch (const ConversionStopped&) {
        return Ended(book, BookOutcome::Stopped, BookProblem::Stopped);
    }
}

std::u16string ConvertBook(EpubBook& book, const ConvertOptions& options, std::size_t maxTextUnits) {
    std::u16string text;
    ConvertInMemory(book, options, maxTextUnits, text);
    return text;
}

BookResult ConvertBookToString(std::u16string_view source, const ConvertOptions& options, std::u16string& text) {
    EpubBook book{std::u16string(source)};
    return ConvertInMemory(book, options, kMaxBookTextUnits, text);
}
