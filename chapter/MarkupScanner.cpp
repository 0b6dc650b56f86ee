// The speed-first scanner: one left-to-right pass that drops tags, makes line breaks of "<br>",
// "<p>" and LF, drops style and script content (keeping what document.write puts on the page in
// apostrophe-quoted strings), and turns every short "&...;" run into one space.

#include <cstdint>
#include <string_view>
#include <vector>

#include "chapter/MarkupToText.h"

namespace {

constexpr std::size_t npos = std::u16string_view::npos;
constexpr std::size_t kEntityReach = 7;  // units after "&" in which a ";" ends an entity

// ASCII text at pos, its letters in either case; lower is all lower-case.
bool MatchesFolded(std::u16string_view in, std::size_t pos, std::string_view lower) {
    if (pos > in.size() || in.size() - pos < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        char16_t c = in[pos + i], l = static_cast<char16_t>(lower[i]);
        if (c != l && !(l >= u'a' && l <= u'z' && c == l - 32)) return false;
    }
    return true;
}

std::size_t FindFolded(std::u16string_view in, std::size_t from, std::string_view lower) {
    for (std::size_t p = from; p < in.size(); ++p)
        if (in[p] == u'<' && MatchesFolded(in, p, lower)) return p;
    return npos;
}

bool IsRunBreaker(char16_t c) { return c == u'<' || c == u'&' || c == u'\n'; }

class Scanner {
public:
    Scanner(std::u16string_view in, std::u16string& out) : in_(in), out_(out) {}
    void Run();

private:
    std::size_t TagEnd(std::size_t open);
    void MarkUnclosedTags(std::size_t from);
    std::size_t ScanScript(std::size_t p);
    void AppendParagraphBreak(std::size_t after);

    std::u16string_view in_;
    std::u16string& out_;
    std::size_t unclosedFrom_ = npos;  // first position that unclosed_ describes
    std::vector<bool> unclosed_;
};

void Scanner::Run() {
    const std::size_t n = in_.size();
    std::size_t start = 0;  // start of the current input: the whole text, or the rest after a stray "<"
    std::size_t i = 0;
    if (n > 0 && in_[0] == u'\n') i = 1;
    while (i < n) {
        char16_t c = in_[i];
        if (!IsRunBreaker(c)) {
            std::size_t end = i + 1;
            while (end < n && !IsRunBreaker(in_[end])) ++end;
            out_.append(in_.substr(i, end - i));
            i = end;
        } else if (c == u'\n') {
            if (i > start && in_[i - 1] == u'\r') out_ += u'\n';
            else out_ += u"\r\n";
            ++i;
        } else if (c == u'&') {
            std::size_t semicolon = in_.substr(i + 1, kEntityReach).find(u';');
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
            if (i < n && in_[i] == u'\n') ++i;
        }
    }
}

// "<p>" indents by four spaces, counting spaces that the paragraph already starts with.
void Scanner::AppendParagraphBreak(std::size_t after) {
    auto spaces = [this](std::size_t at) { return at + 1 < in_.size() && in_[at] == u' ' && in_[at + 1] == u' '; };
    out_ += u"\r\n";
    if (!spaces(after)) out_ += u"  ";
    if (!spaces(after + 2)) out_ += u"  ";
}

// The ">" that closes the tag opened at open, counting nested "<" and ">"; npos when none does.
std::size_t Scanner::TagEnd(std::size_t open) {
    if (unclosedFrom_ != npos && open >= unclosedFrom_ && unclosed_[open - unclosedFrom_]) return npos;
    int depth = 0;
    for (std::size_t p = open + 1; p < in_.size(); ++p) {
        if (in_[p] == u'<') ++depth;
        else if (in_[p] == u'>' && depth-- == 0) return p;
    }
    if (unclosedFrom_ == npos) MarkUnclosedTags(open);
    return npos;
}

// A "<" at j stays open when the running count of "<" minus ">" after it never drops below zero.
// One pass from the right gives that for every position, so a text full of stray "<" is not
// rescanned to its end once per "<".
void Scanner::MarkUnclosedTags(std::size_t from) {
    const std::size_t n = in_.size();
    unclosedFrom_ = from;
    unclosed_.assign(n - from, false);
    // lowest running sum of the units after j; "none" for the last unit
    std::int64_t lowest = 0;
    bool none = true;
    for (std::size_t j = n; j-- > from;) {
        unclosed_[j - from] = none || lowest >= 0;
        std::int64_t delta = in_[j] == u'<' ? 1 : in_[j] == u'>' ? -1 : 0;
        lowest = none ? delta : delta + std::min<std::int64_t>(0, lowest);
        none = false;
    }
}

// Walks script content from p. Gives the position of its "</script", or npos when the input ends
// first. Strings written by document.write(...) are converted and appended on the way.
std::size_t Scanner::ScanScript(std::size_t p) {
    const std::size_t n = in_.size();
    while (p < n) {
        if (in_[p] == u'<' && MatchesFolded(in_, p, "</script")) return p;
        if (!(p >= 2 && in_[p - 2] == u't' && in_[p - 1] == u'.' && MatchesFolded(in_, p, "write"))) {
            ++p;
            continue;
        }
        std::size_t q = p + 5, begin = npos;
        if (q < n && in_[q] == u'\'') {
            begin = q + 1;
        } else {
            for (std::size_t s = q + 1; s < n && begin == npos; ++s) {
                if (in_[s] == u'\'') begin = s + 1;
                else if (in_[s] == u'<' && MatchesFolded(in_, s, "</script")) begin = s;
            }
            if (begin == npos) return npos;
        }
        std::size_t end = begin;
        while (end < n && in_[end] != u'\'' && !(in_[end] == u'<' && MatchesFolded(in_, end, "</script"))) ++end;
        out_ += MarkupToTextFast(in_.substr(begin, end - begin));
        if (end == n) return npos;
        p = in_[end] == u'\'' ? end + 1 : end;
    }
    return npos;
}

}  // namespace

std::u16string MarkupToTextFast(std::u16string_view markup) {
    std::u16string out;
    out.reserve(markup.size());
    Scanner(markup, out).Run();
    return out;
}
