#include "chapter/ChapterFileToText.h"

#include <new>
#include <utility>

#include "chapter/MarkupToText.h"
#include "chapter/ReadChapterText.h"
#include "html/HtmlEngine.h"
#include "text/Utf.h"

namespace {

// The markup as UTF-8, as the engine reads it.
std::string MarkupAsUtf8(ChapterMarkup&& markup) {
    if (markup.isUtf8) return std::move(markup.utf8);
    std::string utf8 = Utf16ToUtf8(markup.text);
    std::u16string().swap(markup.text);
    return utf8;
}

std::u16string ScanMarkup(const ChapterMarkup& markup) {
    return markup.isUtf8 ? MarkupToTextFastUtf8(markup.utf8) : MarkupToTextFast(markup.text);
}

std::u16string EngineText(std::u16string_view path) {
    ChapterMarkup markup = ReadChapterMarkup(path);
    std::string utf8;
    try {
        utf8 = MarkupAsUtf8(std::move(markup));
    } catch (const std::bad_alloc&) {
        return {};  // like any page the engine cannot take
    }
    // No markup has no body text; the file need not be read again to learn that.
    if (utf8.empty()) return {};
    return RenderBodyTextUtf8(std::move(utf8), [path] { return MarkupAsUtf8(ReadChapterMarkup(path)); });
}

}  // namespace

std::u16string ChapterFileToText(std::u16string_view path, ConversionModeValue mode) {
    if (mode == SpeedFirst) return ScanMarkup(ReadChapterMarkup(path));
    std::u16string text = EngineText(path);
    // Whitespace-only engine text is still the engine's answer; only no text at all falls back.
    // (Two returns: a conditional expression would copy the text.)
    if (text.empty()) return ScanMarkup(ReadChapterMarkup(path));
    return text;
}
