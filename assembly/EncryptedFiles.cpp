#include "assembly/EncryptedFiles.h"

#include "assembly/ChapterPath.h"
#include "book/EpubBook.h"
#include "platform/NativePath.h"
#include "platform/XmlCursor.h"
#include "text/PathText.h"

namespace {

// The list is written with the XML Encryption namespace either as default or under a prefix.
constexpr std::u16string_view kPrefixes[] = {u"", u"enc:", u"xenc:"};

std::u16string Named(std::u16string_view prefix, std::u16string_view name) {
    return std::u16string(prefix) + std::u16string(name);
}

// The URI of the CipherReference inside the EncryptedData element that is the current child.
std::u16string CipherUri(XmlCursor& cursor, std::u16string_view prefix) {
    std::u16string uri;
    cursor.EnterElement();
    if (cursor.FindElement(Named(prefix, u"CipherData"))) {
        cursor.EnterElement();
        if (cursor.FindElement(Named(prefix, u"CipherReference"))) {
            cursor.EnterElement();
            uri = cursor.GetAttribute(u"URI");
            cursor.LeaveElement();
        }
        cursor.LeaveElement();
    }
    cursor.LeaveElement();
    return uri;
}

}  // namespace

EncryptedFiles::EncryptedFiles(const EpubBook& book, NativePathResolver& names) {
    XmlCursor cursor;
    if (book.workFolder.empty() || !cursor.LoadFile(JoinPath(book.workFolder, u"META-INF\\encryption.xml"))) return;
    for (std::u16string_view prefix : kPrefixes) {
        cursor.ResetPosition();
        while (cursor.FindElement(Named(prefix, u"EncryptedData"))) {
            std::u16string uri = CipherUri(cursor, prefix);
            // Member paths are relative to the root of the container.
            if (!uri.empty()) files_.insert(names.Resolve(ToNativePath(JoinPath(book.workFolder, DecodeHref(uri)))));
        }
    }
}

bool EncryptedFiles::Contains(std::u16string_view path) const {
    return !files_.empty() && files_.count(ResolveNativePath(ToNativePath(path))) > 0;
}
