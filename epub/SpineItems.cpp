/*
 * Decides by media type and fallback which manifest position supplies a spine entry's text.
 * TextItem settles the plain cases and hands the rest to FollowFallbacks, which looks ids up in a
 * map built once from the manifest, so the manifest must not change after that.
 */
#include "epub/SpineItems.h"

#include "book/EpubBook.h"
#include "text/Ascii.h"

namespace {

// "Text/HTML; charset=utf-8 " -> "text/html".
std::u16string BareMediaType(std::u16string_view mediaType) {
    mediaType = mediaType.substr(0, mediaType.find(u';'));
    while (!mediaType.empty() && IsHtmlSpace(mediaType.front())) mediaType.remove_prefix(1);
    while (!mediaType.empty() && IsHtmlSpace(mediaType.back())) mediaType.remove_suffix(1);
    return ToLowerAscii(mediaType);
}

}  // namespace

bool IsTextMediaType(std::u16string_view mediaType) {
    std::u16string type = BareMediaType(mediaType);
    return type == u"application/xhtml+xml" || type == u"text/html" || type == u"text/x-oeb1-document" ||
           type == u"application/x-dtbook+xml" || type == u"text/plain" || type == u"image/svg+xml";
}

bool IsBinaryMediaType(std::u16string_view mediaType) {
    std::u16string type = BareMediaType(mediaType);
    // Tested first, because the family "image/" below would match SVG as well.
    if (type == u"image/svg+xml") return false;
    for (std::u16string_view family :
         {u"image/", u"audio/", u"video/", u"font/", u"application/font-", u"application/x-font-"})
        if (type.starts_with(family)) return true;
    return type == u"application/vnd.ms-opentype";
}

// k is not checked and must be below the manifest's size.
std::size_t SpineItems::TextItem(std::size_t k) {
    const std::u16string& mediaType = book_.manifest[k].mediaType;
    if (mediaType.empty() || IsTextMediaType(mediaType)) return k;
    if (!book_.manifest[k].fallback.empty()) return FollowFallbacks(k);
    return IsBinaryMediaType(mediaType) ? kBinary : k;
}

std::size_t SpineItems::FollowFallbacks(std::size_t k) {
    // Filled from the back, so that the first of several items with one id wins: with ids a, b, a,
    // position 2 is stored for a and then replaced by 0.
    if (firstPositions_.empty())
        for (std::size_t i = book_.manifest.size(); i-- > 0;) firstPositions_[book_.manifest[i].id] = i;
    // Two items that name each other, neither of them text, end after 64 links with kBinary.
    for (std::size_t link = 0; link < kMaxFallbackLinks; ++link) {
        auto next = firstPositions_.find(book_.manifest[k].fallback);
        if (next == firstPositions_.end()) return kBinary;
        k = next->second;
        if (IsTextMediaType(book_.manifest[k].mediaType)) return k;
    }
    return kBinary;
}
