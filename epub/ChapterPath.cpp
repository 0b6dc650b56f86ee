/*
 * Finds the file behind a href in two tries, first as written and then with its escapes decoded.
 * Both go through FileInside, which tests the folder before it asks the file system whether the
 * path exists.
 */
#include "epub/ChapterPath.h"

#include <optional>

#include "book/EpubBook.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "text/Utf.h"
#include "text/Ascii.h"
#include "text/PathText.h"

namespace {

// The file's path as the file system spells it, when path names one inside the work folder.
std::optional<std::u16string> FileInside(const EpubBook& book, const std::u16string& path, NativePathResolver& names) {
    // Decoding can bring in what the href did not show: "%00" becomes a null character and
    // "%2E%2E" becomes "..", so the decoded path has to pass this test as well.
    if (path.find(u'\0') != std::u16string::npos || !IsPathInsideFolder(path, book.workFolder)) return std::nullopt;
    return FindExistingPath(path, names);
}

}  // namespace

std::u16string DecodeHref(std::u16string_view href) {
    // Cut before decoding, so that a "%23" stays part of the file name.
    href = href.substr(0, href.find(u'#'));
    std::string utf8 = Utf16ToUtf8(href), decoded;
    decoded.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '%' && i + 2 < utf8.size()) {
            int high = HexValue(utf8[i + 1]), low = HexValue(utf8[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%E4%B8%AD" gives three bytes that form one character, hence the way through
                // UTF-8.
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += utf8[i];
    }
    return Utf8ToUtf16(decoded);
}

std::u16string ResolveChapterPath(const EpubBook& book, std::u16string_view href, NativePathResolver& names) {
    std::u16string literal = JoinPath(book.contentFolder, href);
    if (auto found = FileInside(book, literal, names)) return std::move(*found);
    std::u16string decoded = JoinPath(book.contentFolder, DecodeHref(href));
    if (decoded == literal) return {};
    return FileInside(book, decoded, names).value_or(std::u16string());
}

std::u16string ResolveChapterPath(const EpubBook& book, std::u16string_view href) {
    NativePathResolver names;
    return ResolveChapterPath(book, href, names);
}
