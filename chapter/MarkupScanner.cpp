// The speed-first scanner: one left-to-right pass that drops tags, makes line breaks of "<br>",
// "<p>" and LF, drops style and script content (keeping what document.write puts on the page in
// apostrophe-quoted strings), and turns every short "&...;" run into one space.

#include <cstdint>
#include <string_view>
#include <vector>

#include "chapter/MarkupToText.h"
#include "text/Utf.h"

namespace {

constexpr std::size_t npos = std::u16string_view::npos;
constexpr std::size_t kEntityReach = 7;  // units after "&" in which a ";" ends an entity

// The scanner reads UTF-16 units, or strictly valid UTF-8 bytes standing for the same units.
// Every character that a rule looks at is ASCII, one byte and one unit alike, so the rules run
// on bytes unchanged; only counting units ahead (entities, indentation) and copying text differ.
template <typename Char>
using Input = std::basic_string_view<Char>;

// ASCII text at pos, its letters in either case; lower is all lower-case.
template <typename Char>
bool MatchesFolded(Input<Char> in, std::size_t pos, std::string_view lower) {
    if (pos > in.size() || in.size() - pos < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        auto c = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(in[pos + i]));
        auto l = static_cast<char16_t>(lower[i]);
        if (c != l && !(l >= u'a' && l <= u'z' && c == l - 32)) return false;
    }
    return true;
}

template <typename Char>
std::size_t FindFolded(Input<Char> in, std::size_t from, std::string_view lower) {
    for (std::size_t p = from; p < in.size(); ++p)
        if (in[p] == '<' && MatchesFolded(in, p, lower)) return p;
    return npos;
}

template <typename Char>
bool IsRunBreaker(Char c) {
    return c == '<' || c == '&' || c == '\n';
}

void AppendRun(std::u16string& out, std::u16string_view run) { out.append(run); }
void AppendRun(std::u16string& out, std::string_view run) { AppendUtf8AsUtf16(run, out); }

// UTF-16 units a UTF-8 byte begins: two for the lead of a four-byte sequence (a surrogate
// pair), none for a continuation byte.
std::size_t UnitsBegunBy(char byte) {
    auto b = static_cast<unsigned char>(byte);
    return (b & 0xC0) == 0x80 ? 0 : b >= 0xF0 ? 2 : 1;
}

// The position of the unit `units` after the one at pos; npos when that unit is the second half
// of a surrogate pair, which has no byte of its own (and is no character a rule looks for).
std::size_t UnitsAhead(std::u16string_view, std::size_t pos, std::size_t units) { return pos + units; }
std::size_t UnitsAhead(std::string_view in, std::size_t pos, std::size_t units) {
    while (units > 0 && pos < in.size()) {
        std::size_t begun = UnitsBegunBy(in[pos]);
        if (begun > units) return npos;
        units -= begun;
        ++pos;
        while (pos < in.size() && UnitsBegunBy(in[pos]) == 0) ++pos;
    }
    return units == 0 ? pos : npos;
}

// The first ";" among the `reach` units after pos, as an offset from pos + 1; npos when none.
std::size_t SemicolonWithin(std::u16string_view in, std::size_t pos, std::size_t reach) {
    return in.substr(pos + 1, reach).find(u';');
}
std::size_t SemicolonWithin(std::string_view in, std::size_t pos, std::size_t reach) {
    std::size_t units = 0;
    for (std::size_t p = pos + 1; p < in.size(); ++p) {
        if (in[p] == ';') return p - pos - 1;
        units += UnitsBegunBy(in[p]);
        if (units >= reach) return npos;
    }
    return npos;
}

template <typename Char>
std::u16string Convert(Input<Char> markup);

template <typename Char>
class Scanner {
public:
    Scanner(Input<Char> in, std::u16string& out) : in_(in), out_(out) {}
    void Run();

private:
    std::size_t TagEnd(std::size_t open);
    void MarkUnclosedTags(std::size_t from);
    std::size_t ScanScript(std::size_t p);
    void AppendParagraphBreak(std::size_t after);

    Input<Char> in_;
    std::u16string& out_;
    std::size_t unclosedFrom_ = npos;  // first position that unclosed_ describes
    std::vector<bool> unclosed_;
};

template <typename Char>
void Scanner<Char>::Run() {
    const std::size_t n = in_.size();
    std::size_t start = 0;  // start of the current input: the whole text, or the rest after a stray "<"
    std::size_t i = 0;
    if (n > 0 && in_[0] == '\n') i = 1;
    while (i < n) {
        Char c = in_[i];
        if (!IsRunBreaker(c)) {
            std::size_t end = i + 1;
            while (end < n && !IsRunBreaker(in_[end])) ++end;
            AppendRun(out_, in_.substr(i, end - i));
            i = end;
        } else if (c == '\n') {
            if (i > start && in_[i - 1] == '\r') out_ += u'\n';
            else out_ += u"\r\n";
            ++i;
        } else if (c == '&') {
            std::size_t semicolon = SemicolonWithin(in_, i, kEntityReach);
            if (semicolon == npos) {
                out_ += u'&';
                ++i;
            } else {
                out_ += u' ';
                i += semicolon + 2;
            }
        } else if (MatchesFolded(in_, i, "<style")) {
            i = FindFolded(in_, i + 6, "</style");
            if (i == npos) return;
        } else if (MatchesFolded(in_, i, "<script")) {
            i = ScanScript(i + 7);
            if (i == npos) return;
        } else if (MatchesFolded(in_, i, "<br>")) {
            out_ += u"\r\n";
            i += 4;
        } else if (MatchesFolded(in_, i, "<p>")) {
            AppendParagraphBreak(i + 3);
            i += 3;
        } else if (std::size_t end = TagEnd(i); end != npos) {
            i = end + 1;
        } else {
            // A tag that never closes: the "<" goes and the rest is converted as an input of its
            // own. Restarting here gives that result without nesting a call per stray "<".
            start = i + 1;
            i = start;
            if (i < n && in_[i] == '\n') ++i;
        }
    }
}

// "<p>" indents by four spaces, counting spaces that the paragraph already starts with.
template <typename Char>
void Scanner<Char>::AppendParagraphBreak(std::size_t after) {
    auto spaces = [this](std::size_t at) {
        return at != npos && at + 1 < in_.size() && in_[at] == ' ' && in_[at + 1] == ' ';
    };
    out_ += u"\r\n";
    if (!spaces(after)) out_ += u"  ";
    if (!spaces(UnitsAhead(in_, after, 2))) out_ += u"  ";
}

// The ">" that closes the tag opened at open, counting nested "<" and ">"; npos when none does.
template <typename Char>
std::size_t Scanner<Char>::TagEnd(std::size_t open) {
    if (unclosedFrom_ != npos && open >= unclosedFrom_ && unclosed_[open - unclosedFrom_]) return npos;
    int depth = 0;
    for (std::size_t p = open + 1; p < in_.size(); ++p) {
        if (in_[p] == '<') ++depth;
        else if (in_[p] == '>' && depth-- == 0) return p;
    }
    if (unclosedFrom_ == npos) MarkUnclosedTags(open);
    return npos;
}

// A "<" at j stays open when the running count of "<" minus ">" after it never drops below zero.
// One pass from the right gives that for every position, so a text full of stray "<" is not
// rescanned to its end once per "<".
template <typename Char>
void Scanner<Char>::MarkUnclosedTags(std::size_t from) {
    const std::size_t n = in_.size();
    unclosedFrom_ = from;
    unclosed_.assign(n - from, false);
    // lowest running sum of the units after j; "none" for the last unit
    std::int64_t lowest = 0;
    bool none = true;
    for (std::size_t j = n; j-- > from;) {
        unclosed_[j - from] = none || lowest >= 0;
        std::int64_t delta = in_[j] == '<' ? 1 : in_[j] == '>' ? -1 : 0;
        lowest = none ? delta : delta + std::min<std::int64_t>(0, lowest);
        none = false;
    }
}

// Walks script content from p. Gives the position of its "</script", or npos when the input ends
// first. Strings written by document.write(...) are converted and appended on the way.
template <typename Char>
std::size_t Scanner<Char>::ScanScript(std::size_t p) {
    const std::size_t n = in_.size();
    while (p < n) {
        if (in_[p] == '<' && MatchesFolded(in_, p, "</script")) return p;
        if (!(p >= 2 && in_[p - 2] == 't' && in_[p - 1] == '.' && MatchesFolded(in_, p, "write"))) {
            ++p;
            continue;
        }
        std::size_t q = p + 5, begin = npos;
        if (q < n && in_[q] == '\'') {
            begin = q + 1;
        } else {
            for (std::size_t s = q + 1; s < n && begin == npos; ++s) {
                if (in_[s] == '\'') begin = s + 1;
                else if (in_[s] == '<' && MatchesFolded(in_, s, "</script")) begin = s;
            }
            if (begin == npos) return npos;
        }
        std::size_t end = begin;
        while (end < n && in_[end] != '\'' && !(in_[end] == '<' && MatchesFolded(in_, end, "</script"))) ++end;
        out_ += Convert(in_.substr(begin, end - begin));
        if (end == n) return npos;
        p = in_[end] == '\'' ? end + 1 : end;
    }
    return npos;
}

template <typename Char>
std::u16string Convert(Input<Char> markup) {
    std::u16string out;
    // A UTF-8 input never has more units than bytes.
    out.reserve(markup.size());
    Scanner<Char>(markup, out).Run();
    return out;
}

}  // namespace

std::u16string MarkupToTextFast(std::u16string_view markup) { return Convert(markup); }

std::u16string MarkupToTextFastUtf8(std::string_view markup) { return Convert(markup); }
