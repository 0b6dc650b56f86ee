#include "assembly/ConvertBook.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_map>

#include "assembly/BookText.h"
#include "assembly/ChapterPath.h"
#include "assembly/ChapterWorkers.h"
#include "assembly/EncryptedFiles.h"
#include "assembly/NavDocumentTitles.h"
#include "assembly/NavigationTitles.h"
#include "assembly/PackageDocument.h"
#include "assembly/SpineItems.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "chapter/MarkupToText.h"
#include "chapter/ReadChapterText.h"
#include "platform/BusyIndicator.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/XmlCursor.h"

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
    explicit ManifestLookup(const std::vector<std::u16string>& ids) : ids_(ids) {}

    // The manifest position of idref, or npos; the expected position moves on by one either way.
    std::size_t Find(const std::u16string& idref) {
        std::size_t found = npos;
        if (expected_ < ids_.size() && ids_[expected_] == idref) {
            found = expected_;
        } else {
            if (firstPositions_.empty())
                for (std::size_t k = ids_.size(); k-- > 0;) firstPositions_[ids_[k]] = k;
            auto it = firstPositions_.find(idref);
            if (it != firstPositions_.end()) found = expected_ = it->second;
        }
        ++expected_;
        return found;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    const std::vector<std::u16string>& ids_;
    std::size_t expected_ = 0;
    std::unordered_map<std::u16string, std::size_t> firstPositions_;
};

// Space, tab, line breaks, no-break and ideographic spaces: what a page of nothing shows.
bool IsBlankText(std::u16string_view text) {
    return text.find_first_not_of(u" \t\r\n\u00A0\u3000") == std::u16string_view::npos;
}

// The chapter file of each spine entry, in reading order, found before any is converted (so
// that the threads converting them share nothing but this list). An empty path stands for an
// entry that keeps its place but gives only its separator: a picture, a font or a sound in the
// spine, a file that is missing, or one that is encrypted.
struct ChapterPlan {
    std::vector<std::u16string> paths;
    bool anyFile = false;         // whether any path is left to read
    std::uint64_t fileBytes = 0;  // the files' sizes, which bound their text
};

ChapterPlan PlanChapters(const EpubBook& book) {
    NativePathResolver names;  // nothing changes the work folder while the chapters are read
    EncryptedFiles encrypted(book, names);
    ManifestLookup lookup(book.manifestIds);
    SpineItems items(book);
    ChapterPlan plan;
    for (const std::u16string& idref : book.spineIdrefs) {
        std::size_t k = lookup.Find(idref);
        if (k == ManifestLookup::npos || book.manifestHrefs[k].empty()) continue;
        std::u16string path;
        std::size_t source = items.TextItem(k);
        if (source != SpineItems::kBinary && !book.manifestHrefs[source].empty()) {
            path = ResolveChapterPath(book, book.manifestHrefs[source], names);
            if (!path.empty() && encrypted.Contains(path)) path.clear();
        }
        if (!path.empty()) {
            plan.anyFile = true;
            plan.fileBytes += GetFileSizeOf(path).value_or(0);
        }
        plan.paths.push_back(std::move(path));
    }
    return plan;
}

constexpr std::u16string_view kChapterSeparator = u"\r\n\r\n";

struct TextTooLong {};

// Appends every spine chapter. False when there is no text to give: no chapter gave anything but
// white space (every one missing, binary, encrypted or blank; ciphertext is no text), or the text
// outgrows maxUnits.
bool AppendChapters(const EpubBook& book, BookTextSink& sink, std::size_t maxUnits) {
    const ChapterPlan plan = PlanChapters(book);
    if (!plan.anyFile) return false;
    sink.Expect(static_cast<std::size_t>(std::min<std::uint64_t>(plan.fileBytes, maxUnits)) +
                plan.paths.size() * kChapterSeparator.size());
    // Read once, before any thread starts: nothing may change it while they run.
    const ConversionModeValue mode = ConversionMode;
    // A chapter's markup is let go as soon as its text is made, so that a huge chapter is never
    // held three times over (its markup, its text and that text within the result).
    auto convert = [&plan, mode](std::size_t i) {
        const std::u16string& path = plan.paths[i];
        return path.empty() ? std::u16string() : MarkupToText(ReadChapterText(path), mode);
    };
    bool anyText = false;
    auto deliver = [&sink, &anyText, maxUnits](std::size_t, std::u16string&& plain) {
        anyText = anyText || !IsBlankText(plain);
        sink.Append(plain);
        std::u16string().swap(plain);
        sink.Append(kChapterSeparator);
        if (sink.Units() > maxUnits) throw TextTooLong{};
    };
    try {
        ConvertChaptersInOrder(plan.paths.size(), ChapterWorkerCount(), convert, deliver);
    } catch (const TextTooLong&) {
        return false;
    }
    return anyText;
}

// The NCX when the book has one, else the EPUB 3 navigation document.
void AppendChapterTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text) {
    std::u16string navDocument = book.navPath.empty() ? FindNavDocument(book) : std::u16string();
    if (navDocument.empty()) AppendNavigationTitles(book, cursor, text);
    else AppendNavDocumentTitles(book, navDocument, text);
}

class StringSink : public BookTextSink {
public:
    explicit StringSink(std::u16string& text) : text_(text) {}
    void Expect(std::size_t units) override { text_.reserve(text_.size() + units); }

private:
    void Take(std::u16string_view piece) override { text_.append(piece); }
    std::u16string& text_;
};

}  // namespace

bool WriteBookText(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxUnits,
                   BookTextSink& sink) {
    if (!PrepareBook(book)) return false;
    XmlCursor cursor;
    ReadPackageDocument(book, cursor);
    std::u16string head;
    if (withBookInfo) AppendBookInformation(book, head);
    if (withChapterTitles) AppendChapterTitles(book, cursor, head);
    sink.Append(head);
    return sink.Units() <= maxUnits && AppendChapters(book, sink, maxUnits);
}

std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles) {
    return ConvertBook(book, withBookInfo, withChapterTitles, kMaxBookTextUnits);
}

std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxTextUnits) {
    BusyScope busy;
    try {
        std::u16string text;
        StringSink sink(text);
        if (!WriteBookText(book, withBookInfo, withChapterTitles, std::min(maxTextUnits, kMaxBookTextUnits), sink))
            return {};
        return text;
    } catch (const std::bad_alloc&) {
        // A book too large for this machine's memory fails like a book that gives no text.
        return {};
    }
}
