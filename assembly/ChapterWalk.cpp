#include "assembly/ChapterWalk.h"

#include <new>

#include "assembly/BookText.h"
#include "assembly/ChapterPlan.h"
#include "epub/PackageDocument.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "chapter/ChapterFileToText.h"
#include "chapter/FirstHeading.h"
#include "chinese/ChineseConversion.h"
#include "xml/XmlCursor.h"
#include "text/Utf.h"

struct ChapterWalk::State {
    explicit State(std::u16string_view source) : book(std::u16string(source)) {}
    EpubBook book;  // its work folder goes with the walk
    ConvertOptions options;
    ChapterPlan plan;
    std::vector<std::u16string> titles;
    std::vector<std::optional<std::u16string>> topLevelStarts;
    std::size_t next = 0;
    // The last chapter's text (and its file's first heading, once wanted), kept only while the
    // next entry reads the same file, which then gives the same text without a second conversion.
    std::u16string heldPath, heldText;
    std::optional<std::u16string> heldHeading;
    bool ended = false;
    BookResult result;
};

namespace {

void Open(EpubBook& book, ChapterPlan& plan, std::vector<std::u16string>& titles,
          std::vector<std::optional<std::u16string>>& topLevelStarts, BookResult& result) {
    if (!PrepareBook(book)) {
        result = ResultOf(book, book.problem == BookProblem::Stopped ? BookOutcome::Stopped : BookOutcome::NotOpened);
        return;
    }
    XmlCursor cursor;
    ReadPackageDocument(book, cursor);
    plan = PlanChapters(book);
    book.lostChapters = DescribeLostChapters(book, plan.lostHrefs);
    titles = ChapterTitles(book, plan.chapters);
    topLevelStarts = TopLevelEntryStarts(book, plan.chapters);
    if (!plan.anyFile) book.problem = BookProblem::NoText;
    result = ResultOf(book, plan.anyFile ? BookOutcome::Converted : BookOutcome::NoText);
}

}  // namespace

ChapterWalk::ChapterWalk(std::u16string_view source, const ConvertOptions& options)
    : state_(std::make_unique<State>(source)) {
    State& s = *state_;
    s.options = options;
    s.book.stop = options.stop;
    try {
        Open(s.book, s.plan, s.titles, s.topLevelStarts, s.result);
    } catch (const std::bad_alloc&) {
        s.result = ResultOf(s.book, BookOutcome::NoText);
    }
    // A book without a file to read has nothing to walk, as it has no text.
    s.ended = s.result.outcome != BookOutcome::Converted;
}

ChapterWalk::~ChapterWalk() = default;

const BookResult& ChapterWalk::Result() const { return state_->result; }

std::size_t ChapterWalk::Count() const { return state_->plan.paths.size(); }

std::u16string ChapterWalk::Head() {
    State& s = *state_;
    if (s.result.outcome == BookOutcome::NotOpened) return {};
    XmlCursor cursor;
    return BookHead(s.book, cursor, s.options);
}

std::optional<WalkedChapter> ChapterWalk::Next() {
    State& s = *state_;
    if (s.ended) return std::nullopt;
    if (s.book.StopRequested()) {
        s.ended = true;
        s.book.problem = BookProblem::Stopped;
        s.result.outcome = BookOutcome::Stopped;
        s.result.problem = BookProblem::Stopped;
        return std::nullopt;
    }
    if (s.next == s.plan.paths.size()) {
        s.ended = true;
        if (s.result.chapters == 0) {
            s.book.problem = BookProblem::NoText;
            s.result.outcome = BookOutcome::NoText;
            s.result.problem = BookProblem::NoText;
        }
        return std::nullopt;
    }
    const std::size_t i = s.next++;
    WalkedChapter chapter;
    chapter.index = s.plan.chapters[i].spinePosition;
    chapter.href = s.plan.chapters[i].href;
    chapter.title = s.titles[i];
    chapter.topLevelEntry = s.topLevelStarts[i];
    try {
        const std::u16string& path = s.plan.paths[i];
        const bool again = !path.empty() && path == s.heldPath;
        std::optional<std::u16string> heading;
        if (again) {
            chapter.text = std::move(s.heldText);
            heading = std::move(s.heldHeading);
        } else if (!path.empty()) {
            chapter.text = ChapterFileToText(path, s.options.mode);
            if (s.options.chinese) ConvertChinese(*s.options.chinese, chapter.text);
        }
        s.heldPath.clear();
        s.heldText.clear();
        s.heldHeading.reset();
        if (chapter.title.empty() && !path.empty()) {
            if (!heading) heading = FirstHeadingOfFile(path);
            chapter.title = *heading;
        }
        if (s.options.chinese) {
            ConvertChinese(*s.options.chinese, chapter.title);
            if (chapter.topLevelEntry) ConvertChinese(*s.options.chinese, *chapter.topLevelEntry);
        }
        if (!path.empty() && i + 1 < s.plan.paths.size() && s.plan.paths[i + 1] == path) {
            s.heldPath = path;
            s.heldText = chapter.text;
            s.heldHeading = std::move(heading);
        }
    } catch (const std::bad_alloc&) {
        // A chapter too large for this machine's memory ends the walk as a book without text ends.
        s.ended = true;
        s.book.problem = BookProblem::NoText;
        s.result = ResultOf(s.book, BookOutcome::NoText);
        return std::nullopt;
    }
    if (!IsBlankText(chapter.text)) ++s.result.chapters;
    bool afterHigh = false;
    s.result.characters += CountCodePoints(chapter.text, afterHigh) + 4;  // and the separator
    return chapter;
}
