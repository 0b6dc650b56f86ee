#include "assembly/ConvertBook.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "assembly/ChapterPath.h"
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

// The chapter's markup is let go before its text joins the result, so that a huge chapter is
// never held three times over (its markup, its text and that text within the result). True when
// the chapter gave real text.
bool AppendChapterText(const std::u16string& path, std::u16string& text) {
    std::u16string plain = MarkupToText(ReadChapterText(path), ConversionMode);
    text += plain;
    return !IsBlankText(plain);
}

// Appends every spine chapter. False when there is no text to give: no chapter gave anything but
// white space (every one missing, binary, encrypted or blank; ciphertext is no text), or the text
// outgrows maxUnits.
bool AppendChapters(const EpubBook& book, std::u16string& text, std::size_t maxUnits) {
    NativePathResolver names;  // nothing changes the work folder while the chapters are read
    EncryptedFiles encrypted(book, names);
    ManifestLookup lookup(book.manifestIds);
    SpineItems items(book);
    bool anyText = false;
    for (const std::u16string& idref : book.spineIdrefs) {
        std::size_t k = lookup.Find(idref);
        if (k == ManifestLookup::npos || book.manifestHrefs[k].empty()) continue;
        // A picture, a font or a sound in the spine keeps its place but gives no text.
        std::size_t source = items.TextItem(k);
        if (source != SpineItems::kBinary && !book.manifestHrefs[source].empty()) {
            std::u16string path = ResolveChapterPath(book, book.manifestHrefs[source], names);
            if (!path.empty() && !encrypted.Contains(path) && AppendChapterText(path, text)) anyText = true;
        }
        text += u"\r\n\r\n";
        if (text.size() > maxUnits) return false;
    }
    return anyText;
}

// The NCX when the book has one, else the EPUB 3 navigation document.
void AppendChapterTitles(const EpubBook& book, XmlCursor& cursor, std::u16string& text) {
    std::u16string navDocument = book.navPath.empty() ? FindNavDocument(book) : std::u16string();
    if (navDocument.empty()) AppendNavigationTitles(book, cursor, text);
    else AppendNavDocumentTitles(book, navDocument, text);
}

std::u16string AssembleText(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxUnits) {
    if (!PrepareBook(book)) return {};
    XmlCursor cursor;
    ReadPackageDocument(book, cursor);
    std::u16string text;
    if (withBookInfo) AppendBookInformation(book, text);
    if (withChapterTitles) AppendChapterTitles(book, cursor, text);
    if (text.size() > maxUnits || !AppendChapters(book, text, maxUnits)) return {};
    return text;
}

}  // namespace

std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles) {
    return ConvertBook(book, withBookInfo, withChapterTitles, kMaxBookTextUnits);
}

std::u16string ConvertBook(EpubBook& book, bool withBookInfo, bool withChapterTitles, std::size_t maxTextUnits) {
    BusyScope busy;
    try {
        return AssembleText(book, withBookInfo, withChapterTitles, std::min(maxTextUnits, kMaxBookTextUnits));
    } catch (const std::bad_alloc&) {
        // A book too large for this machine's memory fails like a book that gives no text.
        return {};
    }
}
