#include "epub/EncryptedFiles.h"

#include "epub/ChapterPath.h"
#include "book/EpubBook.h"
#include "platform/NativePath.h"
#include "xml/XmlCursor.h"
#include "text/PathText.h"

namespace {

// The list's elements are in the XML Encryption namespace, as default namespace or under any prefix.
constexpr std::u16string_view kXmlEncryption = u"http://www.w3.org/2001/04/xmlenc#";

// The URI of the CipherReference inside the EncryptedData element that is the current child.
std::u16string CipherUri(XmlCursor& cursor) {
    std::u16string uri;
    cursor.EnterElement();
    if (cursor.FindElementInNamespace(u"CipherData", kXmlEncryption)) {
        cursor.EnterElement();
        if (cursor.FindElementInNamespace(u"CipherReference", kXmlEncryption)) {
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
    while (cursor.FindElementInNamespace(u"EncryptedData", kXmlEncryption)) {
        std::u16string uri = CipherUri(cursor);
        // Member paths are relative to the root of the container.
        if (!uri.empty())
            files_.insert(NativePathKey(names.Resolve(ToNativePath(JoinPath(book.workFolder, DecodeHref(uri))))));
    }
}

bool EncryptedFiles::Contains(std::u16string_view path) const {
    return !files_.empty() && files_.count(NativePathKey(ResolveNativePath(ToNativePath(path)))) > 0;
}
