/*
 * Loads the package document and walks it several times with one cursor, each walk copying its
 * part into the book record. A reader enters its section, reads the children and leaves again. The
 * position it leaves behind decides what the next search can see, hence the resets between the
 * walks.
 */
#include "epub/PackageDocument.h"

#include "book/EpubBook.h"
#include "xml/XmlCursor.h"

namespace {

// Elements are found by these namespaces too, whatever prefix the document writes them with.
constexpr std::u16string_view kPackageNamespace = u"http://www.idpf.org/2007/opf";
constexpr std::u16string_view kDublinCore = u"http://purl.org/dc/elements/1.1/";

// The four searches share one position, so each only sees what stands after the last one found.
void ReadMetadata(EpubBook& book, XmlCursor& cursor) {
    if (!cursor.FindElementInNamespace(u"metadata", kPackageNamespace)) return;
    cursor.EnterElement();
    const std::pair<const char16_t*, std::u16string*> fields[] = {
        {u"dc:title", &book.title},
        {u"dc:creator", &book.creator},
        {u"dc:publisher", &book.publisher},
        {u"dc:description", &book.description},
    };
    // Where dc:creator is written before dc:title, the title is found first and the search for the
    // creator starts behind it, so creator keeps the value it had.
    for (const auto& [name, field] : fields)
        if (cursor.FindElementInNamespace(name, kDublinCore)) *field = cursor.GetText();
    cursor.LeaveElement();
}

void ReadSpine(EpubBook& book, XmlCursor& cursor) {
    if (!cursor.FindElementInNamespace(u"spine", kPackageNamespace)) return;
    cursor.EnterElement();
    while (cursor.FindElementInNamespace(u"itemref", kPackageNamespace)) {
        cursor.EnterElement();
        std::u16string idref = cursor.GetAttribute(u"idref");
        // The order of the entries is the reading order, and an id named twice is kept twice.
        if (!idref.empty()) book.spineIdrefs.push_back(std::move(idref));
        cursor.LeaveElement();
    }
    cursor.LeaveElement();
}

void ReadManifest(EpubBook& book, XmlCursor& cursor) {
    if (!cursor.FindElementInNamespace(u"manifest", kPackageNamespace)) return;
    cursor.EnterElement();
    while (cursor.FindElementInNamespace(u"item", kPackageNamespace)) {
        cursor.EnterElement();
        // An item is stored even when attributes are missing, so positions in the manifest match
        // the item elements. The values must stand in the order of the record's fields.
        book.manifest.push_back({cursor.GetAttribute(u"id"), cursor.GetAttribute(u"href"),
                                 cursor.GetAttribute(u"media-type"), cursor.GetAttribute(u"fallback"),
                                 cursor.GetAttribute(u"properties")});
        cursor.LeaveElement();
    }
    cursor.LeaveElement();
}

}  // namespace

std::u16string FirstMetadataValue(XmlCursor& cursor, std::u16string_view dcName) {
    std::u16string value;
    cursor.ResetPosition();
    if (!cursor.FindElementInNamespace(u"metadata", kPackageNamespace)) return value;
    cursor.EnterElement();
    if (cursor.FindElementInNamespace(dcName, kDublinCore)) value = cursor.GetText();
    cursor.LeaveElement();
    return value;
}

void ReadPackageDocument(EpubBook& book, XmlCursor& cursor) {
    if (book.packagePath.empty() || !cursor.LoadFile(book.packagePath)) return;
    ReadMetadata(book, cursor);
    // Not among the four above, so reading them leaves what the book-information block shows.
    book.language = FirstMetadataValue(cursor, u"dc:language");
    book.identifier = FirstMetadataValue(cursor, u"dc:identifier");
    cursor.ResetPosition();
    ReadSpine(book, cursor);
    // A package document has its manifest ahead of its spine, so without going back to the start
    // this search would miss it.
    cursor.ResetPosition();
    ReadManifest(book, cursor);
}
