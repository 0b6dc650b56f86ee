#include "chapter/FirstHeading.h"

#include "chapter/MarkupToText.h"
#include "chapter/ReadChapterText.h"
#include "text/Ascii.h"

namespace {

constexpr bool IsNameEnd(char16_t c) { return c == u'>' || c == u'/' || IsXmlSpace(c); }

// Where the start tag "<hN" (any letter case) of the first heading begins, and N; npos when none.
std::size_t FindHeadingStart(std::u16string_view markup, char16_t& level) {
    for (std::size_t at = markup.find(u'<'); at != std::u16string_view::npos; at = markup.find(u'<', at + 1)) {
        if (at + 3 >= markup.size()) break;
        const char16_t h = markup[at + 1], n = markup[at + 2];
        if ((h == u'h' || h == u'H') && n >= u'1' && n <= u'6' && IsNameEnd(markup[at + 3])) {
            level = n;
            return at;
        }
    }
    return std::u16string_view::npos;
}

// The end tag "</hN" of the same level after from; the end of the markup when it is missing.
std::size_t FindHeadingEnd(std::u16string_view markup, std::size_t from, char16_t level) {
    for (std::size_t at = markup.find(u"</", from); at != std::u16string_view::npos; at = markup.find(u"</", at + 2)) {
        if (at + 4 > markup.size()) break;
        const char16_t h = markup[at + 2];
        if ((h == u'h' || h == u'H') && markup[at + 3] == level &&
            (at + 4 == markup.size() || IsNameEnd(markup[at + 4])))
            return at;
    }
    return markup.size();
}

constexpr bool IsSpaceOfText(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' || c == u'\u3000';
}

std::u16string OneLine(std::u16string_view text) {
    std::u16string line;
    bool space = false;
    for (char16_t c : text) {
        if (IsSpaceOfText(c)) {
            space = !line.empty();
            continue;
        }
        if (space) line += u' ';
        space = false;
        line += c;
    }
    return line;
}

}  // namespace

std::u16string FirstHeadingText(std::u16string_view markup) {
    char16_t level = 0;
    const std::size_t start = FindHeadingStart(markup, level);
    if (start == std::u16string_view::npos) return {};
    const std::size_t end = FindHeadingEnd(markup, start, level);
    // The start tag itself goes with the heading's markup: the scanner skips it as any tag.
    return OneLine(MarkupToTextFast(markup.substr(start, end - start)));
}

std::u16string FirstHeadingOfFile(std::u16string_view path) { return FirstHeadingText(ReadChapterText(path)); }
