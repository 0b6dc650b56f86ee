// The speed-first scanner against a literal, unoptimised rendering of its rules: rescanning from
// every "<", a nested conversion (a real recursive call) for every unclosed tag and every string
// a script writes. The scanner computes tag ends and unclosed runs in other ways to stay linear;
// on every input it must give exactly what the literal rules give.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "chapter/MarkupToText.h"
#include "support/TestFiles.h"

namespace {

// Stands both for "not found" and for "the input ended before a closing tag"; the callers stop
// converting when they get it.
constexpr std::size_t kNone = std::u16string_view::npos;

// ASCII text at pos, letters in either case; lower is all lower-case.
bool At(std::u16string_view in, std::size_t pos, std::string_view lower) {
    // Text that runs past the end is no match, so an input cut to "<br" is not taken for "<br>",
    // and the loop below needs no bounds check of its own.
    if (pos + lower.size() > in.size()) return false;
    for (std::size_t k = 0; k < lower.size(); ++k) {
        char16_t c = in[pos + k];
        // Only A to Z are folded, so no character outside ASCII can match a tag name.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != static_cast<char16_t>(lower[k])) return false;
    }
    return true;
}

// A from at or beyond the end gives kNone, so callers may pass i + 6 without checking it first.
std::size_t Search(std::u16string_view in, std::size_t from, std::string_view lower) {
    for (std::size_t p = from; p < in.size(); ++p)
        if (At(in, p, lower)) return p;
    return kNone;
}

// Declared ahead because ReferenceScript and Reference call each other.
std::u16string Reference(std::u16string_view in);

// Walks script content from p; appends what write calls write. The position of "</script", or
// kNone when the input ends first.
std::size_t ReferenceScript(std::u16string_view in, std::size_t p, std::u16string& out) {
    while (p < in.size()) {
        // The "t." must be lower-case although "write" may be in either case. The look-back is on
        // the raw input, so in "<script.write" the tag's own "t" counts.
        if (p >= 2 && in[p - 2] == u't' && in[p - 1] == u'.' && At(in, p, "write")) {
            // With no quote ahead, start stays at the end of the input: the string is empty and
            // the walk ends with kNone.
            std::size_t q = p + 5, start = in.size();
            if (q < in.size() && in[q] == u'\'') {
                start = q + 1;
            } else {
                // The character at q, usually the opening parenthesis, is passed over unexamined.
                for (std::size_t s = q + 1; s < in.size(); ++s) {
                    if (in[s] == u'\'') {
                        start = s + 1;
                        break;
                    }
                    if (At(in, s, "</script")) {
                        // The script closes before a quote came: the string is empty, and the walk
                        // resumes at this tag.
                        start = s;
                        break;
                    }
                }
            }
            std::size_t end = start;
            while (end < in.size() && in[end] != u'\'' && !At(in, end, "</script")) ++end;
            // The string is converted as an input of its own, so a line feed that begins it is
            // dropped, as at the start of a whole input. start never exceeds in.size(), which
            // keeps substr from throwing.
            out += Reference(in.substr(start, end - start));
            if (end == in.size()) return kNone;
            // A closing quote is consumed, but "</script" is left in place so that the test below
            // finds it on the next round.
            p = in[end] == u'\'' ? end + 1 : end;
            continue;
        }
        if (At(in, p, "</script")) return p;
        ++p;
    }
    return kNone;
}

// The order of the tests is part of the rules: the named tags come before the general "<", which
// would otherwise swallow them. "<style" and "<script" match as prefixes, whatever follows; "<br>"
// and "<p>" must match whole, so "<br/>" is removed without giving a line end.
std::u16string Reference(std::u16string_view in) {
    std::u16string out;
    std::size_t i = 0;
    while (i < in.size()) {
        char16_t c = in[i];
        if (At(in, i, "<style")) {
            // i stops on "</style" itself, which the next round removes as an ordinary tag.
            // Without one, the rest of the input is dropped.
            i = Search(in, i + 6, "</style");
            if (i == kNone) return out;
        } else if (At(in, i, "<script")) {
            i = ReferenceScript(in, i + 7, out);
            if (i == kNone) return out;
        } else if (At(in, i, "<br>")) {
            out += u"\r\n";
            i += 4;
        } else if (At(in, i, "<p>")) {
            auto space = [&](std::size_t at) { return at < in.size() && in[at] == u' '; };
            out += u"\r\n";
            // Each pair of spaces already there replaces one pair of the indent. i moves past the
            // tag only, so those spaces are copied later: "<p>" with none gets four added, with
            // two gets two added and two copied, with four gets none added.
            if (!(space(i + 3) && space(i + 4))) out += u"  ";
            if (!(space(i + 5) && space(i + 6))) out += u"  ";
            i += 3;
        } else if (c == u'<') {
            std::size_t end = kNone;
            // Counts the tags opened inside this one. In "<a<b>c>" the second "<" raises depth to
            // 1, the first ">" brings it back to 0 and the last one ends the tag, so nothing is
            // left.
            int depth = 0;
            for (std::size_t p = i + 1; p < in.size() && end == kNone; ++p) {
                if (in[p] == u'<') ++depth;
                else if (in[p] == u'>' && depth-- == 0) end = p;
            }
            // Only the unclosed "<" is dropped; what follows is converted as a fresh input.
            // "x<y<z>" has one ">" too few for its first "<", so "y<z>" is converted alone and the
            // result is "xy".
            if (end == kNone) return out + Reference(in.substr(i + 1));
            i = end + 1;
        } else if (c == u'&') {
            std::size_t semicolon = kNone;
            // The semicolon may be at most seven characters after the "&", and what lies between
            // is not looked at: "&&;" gives a single space.
            for (std::size_t k = 1; k <= 7 && i + k < in.size() && semicolon == kNone; ++k)
                if (in[i + k] == u';') semicolon = i + k;
            if (semicolon == kNone) {
                out += u'&';
                ++i;
            } else {
                out += u' ';
                i = semicolon + 1;
            }
        } else if (c == u'\n') {
            // A line feed at the very start of the input gives nothing.
            if (i == 0) {
            } else if (in[i - 1] == u'\r') {
                // The carriage return was copied in the round before, so adding another would
                // double it.
                out += u'\n';
            } else {
                out += u"\r\n";
            }
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string Visible(std::u16string_view text) {
    std::string shown;
    for (char16_t c : text) {
        if (c == u'\r') shown += "\\r";
        else if (c == u'\n') shown += "\\n";
        else shown += U8(std::u16string(1, c));
    }
    return shown;
}

// Cuts the last piece wherever units falls, which leaves tags and strings open at the end. piece
// must not be empty, or the loop would not finish.
std::u16string Repeated(std::u16string_view piece, std::size_t units) {
    std::u16string text;
    while (text.size() < units) text += piece;
    text.resize(units);
    return text;
}

TEST(ScannerReference, AgreesOnSmallInstancesOfEveryHardShape) {
    const std::function<std::u16string(std::size_t)> shapes[] = {
        [](std::size_t n) { return std::u16string(n, u'<'); },
        [](std::size_t n) { return Repeated(u"word <tag a=1 ", n); },
        [](std::size_t n) { return Repeated(u"x<y<z>", n); },
        [](std::size_t n) { return Repeated(u"<a<b>c>", n); },
        [](std::size_t n) { return std::u16string(n / 2, u'<') + Repeated(u">", n - n / 2); },
        [](std::size_t n) { return Repeated(u">x<", n); },
        [](std::size_t n) { return Repeated(u"<script>document.write('<b>x</b>');", n); },
        [](std::size_t n) { return Repeated(u"<script>t.write('a<b');t.write(x", n); },
        [](std::size_t n) { return Repeated(u"<style>p{margin:0}", n); },
        [](std::size_t n) { return Repeated(u"<style>a</style><", n); },
        [](std::size_t n) { return Repeated(u"ab&c d&amp;e&#8220;", n); },
        [](std::size_t n) { return Repeated(u"&&;", n); },
        [](std::size_t n) { return Repeated(u"<div>", n / 2) + u"text" + Repeated(u"</div>", n / 2); },
        [](std::size_t n) { return Repeated(u"\n<p>\r\n<br>", n); },
    };
    for (std::size_t s = 0; s < std::size(shapes); ++s) {
        // Sizes stay small because the reference rescans from every "<" and recurses once for each
        // unclosed one.
        for (std::size_t n : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 400, 1500}) {
            std::u16string input = shapes[s](n);
            const std::u16string expected = Reference(input);
            ASSERT_EQ(MarkupToTextFast(input), expected) << "shape " << s << ", " << n << " units";
            ASSERT_EQ(MarkupToTextFastUtf8(U8(input)), expected) << "shape " << s << ", " << n << " units as UTF-8";
        }
    }
}

// Inputs made of the pieces that the rules look at, cut anywhere, so that every rule meets every
// other at every offset.
TEST(ScannerReference, AgreesOnRandomMarkup) {
    const std::u16string_view pieces[] = {
        u"<",        u">",         u"&",       u";",        u"\n",     u"\r",         u" ",    u"  ",
        u"'",        u"p",         u"P",       u"br",       u"BR",     u"<p>",        u"<br>", u"</",
        u"script",   u"SCRIPT",    u"style",   u"Style",    u"write",  u"WRITE",      u"t.",   u"document.",
        u"<script>", u"</script>", u"<style>", u"</style>", u"amp",    u"#8220",      u"x",    u"中",
        u"(",        u"/",         u"=",       u"\"",       u"\u00E9", u"\U0001F600",
    };
    // The seed is fixed, so that a failure comes back when the same build runs again.
    std::uint64_t state = 20240601;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper bits are taken because the low bits of such a generator repeat after short
        // periods.
        return static_cast<std::size_t>(state >> 33);
    };
    for (int round = 0; round < 200000; ++round) {
        std::u16string input;
        for (std::size_t count = next() % 24; count > 0; --count) input += pieces[next() % std::size(pieces)];
        // About one input in four loses up to two units, which breaks a piece, or a surrogate
        // pair, in the middle.
        if (next() % 4 == 0 && !input.empty()) input.erase(next() % input.size(), next() % 3);
        const std::u16string expected = Reference(input);
        ASSERT_EQ(MarkupToTextFast(input), expected) << "input: " << Visible(input);
        // The same markup as UTF-8, where a cut did not split a surrogate pair.
        const std::string utf8 = U8(input);
        if (U16(utf8) == input) {
            ASSERT_EQ(MarkupToTextFastUtf8(utf8), expected) << "as UTF-8: " << Visible(input);
        }
    }
}

}  // namespace
