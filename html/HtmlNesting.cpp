/*
 * Estimates how deep an HTML parser would nest a page, without building a tree.
 * EstimateHtmlNestingDepth scans the markup from one '<' to the next, skips comments, declarations
 * and raw text, and hands each start and end tag to a NestingModel, whose largest size is the
 * result. The model keeps a stack of open elements and a list of formatting elements, and the
 * flags of kTagClasses decide what a tag closes, opens or leaves alone. All state lives in one
 * call, and the scan stops as soon as the limit is passed, which also bounds the cost of each
 * search through the model.
 */
#include "html/HtmlNesting.h"
#include "text/Ascii.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bits that a table entry combines with |. They have to fit the std::uint8_t in TagClass and
// OpenElement, which leaves room for one more, 128.
enum : std::uint8_t {
    // Has no content: StartTag does not push it and EndTag ignores it.
    kVoid = 1,
    // Goes on the formatting list as well as the stack, so one such tag adds two to the depth.
    kFormatting = 2,
    kBoundary = 4,  // limits the default scope
    kMarker = 8,    // puts a marker on the list of formatting elements
    // Stops the end tag of an ordinary or formatting element from closing anything below it.
    kSpecial = 16,
    kClosesP = 32,  // a start tag that closes an open p
    // Its content holds no tags: the scan jumps to the matching end tag.
    kRawText = 64,
};

// name is lower case, as ReadName delivers names; an entry with a capital would never be found.
struct TagClass {
    std::string_view name;
    std::uint8_t flags;
};

// The HTML parser's categories of the tags it treats specially, sorted by name.
constexpr TagClass kTagClasses[] = {{"a", kFormatting},
                                    {"address", kSpecial | kClosesP},
                                    {"annotation-xml", kBoundary | kSpecial},
                                    {"applet", kBoundary | kMarker | kSpecial},
                                    {"area", kVoid | kSpecial},
                                    {"article", kSpecial | kClosesP},
                                    {"aside", kSpecial | kClosesP},
                                    {"b", kFormatting},
                                    {"base", kVoid | kSpecial},
                                    {"basefont", kVoid | kSpecial},
                                    {"bgsound", kVoid | kSpecial},
                                    {"big", kFormatting},
                                    {"blockquote", kSpecial | kClosesP},
                                    {"body", kSpecial},
                                    {"br", kVoid | kSpecial},
                                    {"button", kSpecial},
                                    {"caption", kBoundary | kMarker | kSpecial},
                                    {"center", kSpecial | kClosesP},
                                    {"code", kFormatting},
                                    {"col", kVoid | kSpecial},
                                    {"colgroup", kSpecial},
                                    {"dd", kSpecial | kClosesP},
                                    {"desc", kBoundary | kSpecial},
                                    {"details", kSpecial | kClosesP},
                                    {"dialog", kClosesP},
                                    {"dir", kSpecial | kClosesP},
                                    {"div", kSpecial | kClosesP},
                                    {"dl", kSpecial | kClosesP},
                                    {"dt", kSpecial | kClosesP},
                                    {"em", kFormatting},
                                    {"embed", kVoid | kSpecial},
                                    {"fieldset", kSpecial | kClosesP},
                                    {"figcaption", kSpecial | kClosesP},
                                    {"figure", kSpecial | kClosesP},
                                    {"font", kFormatting},
                                    {"footer", kSpecial | kClosesP},
                                    {"foreignobject", kBoundary | kSpecial},
                                    {"form", kSpecial | kClosesP},
                                    {"frame", kVoid | kSpecial},
                                    {"frameset", kSpecial},
                                    {"h1", kSpecial | kClosesP},
                                    {"h2", kSpecial | kClosesP},
                                    {"h3", kSpecial | kClosesP},
                                    {"h4", kSpecial | kClosesP},
                                    {"h5", kSpecial | kClosesP},
                                    {"h6", kSpecial | kClosesP},
                                    {"head", kSpecial},
                                    {"header", kSpecial | kClosesP},
                                    {"hgroup", kSpecial | kClosesP},
                                    {"hr", kVoid | kSpecial | kClosesP},
                                    {"html", kBoundary | kSpecial},
                                    {"i", kFormatting},
                                    {"iframe", kSpecial | kRawText},
                                    {"image", kVoid},
                                    {"img", kVoid | kSpecial},
                                    {"input", kVoid | kSpecial},
                                    {"keygen", kVoid | kSpecial},
                                    {"li", kSpecial | kClosesP},
                                    {"link", kVoid | kSpecial},
                                    {"listing", kSpecial | kClosesP},
                                    {"main", kSpecial | kClosesP},
                                    {"marquee", kBoundary | kMarker | kSpecial},
                                    {"menu", kSpecial | kClosesP},
                                    {"meta", kVoid | kSpecial},
                                    {"mi", kBoundary | kSpecial},
                                    {"mn", kBoundary | kSpecial},
                                    {"mo", kBoundary | kSpecial},
                                    {"ms", kBoundary | kSpecial},
                                    {"mtext", kBoundary | kSpecial},
                                    {"nav", kSpecial | kClosesP},
                                    {"nobr", kFormatting},
                                    {"noembed", kSpecial | kRawText},
                                    {"noframes", kSpecial | kRawText},
                                    {"noscript", kSpecial | kRawText},
                                    {"object", kBoundary | kMarker | kSpecial},
                                    {"ol", kSpecial | kClosesP},
                                    {"p", kSpecial | kClosesP},
                                    {"param", kVoid | kSpecial},
                                    {"plaintext", kSpecial | kClosesP},
                                    {"pre", kSpecial | kClosesP},
                                    {"s", kFormatting},
                                    {"script", kSpecial | kRawText},
                                    {"search", kSpecial | kClosesP},
                                    {"section", kSpecial | kClosesP},
                                    {"select", kSpecial},
                                    {"small", kFormatting},
                                    {"source", kVoid | kSpecial},
                                    {"strike", kFormatting},
                                    {"strong", kFormatting},
                                    {"style", kSpecial | kRawText},
                                    {"summary", kSpecial | kClosesP},
                                    {"table", kBoundary | kSpecial | kClosesP},
                                    {"tbody", kSpecial},
                                    {"td", kBoundary | kMarker | kSpecial},
                                    {"template", kBoundary | kMarker | kSpecial},
                                    {"textarea", kSpecial | kRawText},
                                    {"tfoot", kSpecial},
                                    {"th", kBoundary | kMarker | kSpecial},
                                    {"thead", kSpecial},
                                    {"title", kBoundary | kSpecial | kRawText},
                                    {"tr", kSpecial},
                                    {"track", kVoid | kSpecial},
                                    {"tt", kFormatting},
                                    {"u", kFormatting},
                                    {"ul", kSpecial | kClosesP},
                                    {"wbr", kVoid | kSpecial},
                                    {"xmp", kSpecial | kClosesP | kRawText}};

// A binary search, so kTagClasses must stay sorted: an entry out of order may be missed and its
// tag treated as ordinary. lower_bound gives the first name not less than the one sought, hence
// the test for equality: "span" lands on "strike", which differs, and gets 0, the class of every
// unlisted tag.
std::uint8_t ClassOf(std::string_view name) {
    auto it = std::lower_bound(std::begin(kTagClasses), std::end(kTagClasses), name,
                               [](const TagClass& c, std::string_view n) { return c.name < n; });
    return it != std::end(kTagClasses) && it->name == name ? it->flags : 0;
}

// The flags are kept with the name so that searches through the stack need no table lookup per
// element.
struct OpenElement {
    std::string name;
    std::uint8_t flags;
};

// A model of the parser's stack of open elements and its list of formatting elements. Every
// search walks from the top; the caller keeps both below the limit, so a search is bounded.
class NestingModel {
public:
    // Both lists count, markers included. For "<b><td>" it is 4: b is on the stack and the list,
    // td on the stack with its marker on the list.
    std::size_t Depth() const { return open_.size() + formatting_.size(); }

    // The implied ends come before anything is added, and before the return for void tags, so that
    // "<hr>" closes an open p although it is never pushed itself.
    void StartTag(std::string name, std::string_view attributes, bool selfClosing) {
        std::uint8_t flags = ClassOf(name);
        ImplyEnds(name, flags);
        // A new link or nobr first closes the one still active, as its end tag would.
        if ((name == "a" || name == "nobr") && HasFormatting(name)) EndFormatting(name);
        // "/>" closes an element only inside svg or math. In HTML content the slash means nothing,
        // so "<div/>" opens a div that stays open.
        if ((flags & kVoid) || (selfClosing && InForeignContent())) return;
        // The key is the name, a space and the raw rest of the tag up to and including '>', so
        // "<b>" gives "b >". It is thus never empty, which leaves the empty string free to mean a
        // marker. Attributes are compared as text: the same ones in another order make a different
        // key.
        if (flags & kFormatting) AddFormatting(name + ' ' + std::string(attributes));
        // Pushed together with its element; PopTo removes it again when that element is popped.
        if (flags & kMarker) formatting_.emplace_back();
        // Last, because name is moved from here and the key above still needs it.
        open_.push_back({std::move(name), flags});
    }

    // May close several elements or none. An end tag with no match within reach is dropped and
    // leaves the depth as it was.
    void EndTag(const std::string& name) {
        std::uint8_t flags = ClassOf(name);
        if (flags & kFormatting) return EndFormatting(name);
        if (flags & kVoid) return;
        // A special element closes only when in scope; any other closes unless a special one
        // stands above it.
        for (std::size_t at = open_.size(); at > 0; --at) {
            const OpenElement& e = open_[at - 1];
            // Everything above the match closes with it. The name is tested before the stop
            // condition, so "</table>" finds its table although a table is itself a boundary.
            if (e.name == name) return PopTo(at - 1);
            // For "<div><span><p></span>" the search for span meets the special p first and the
            // end tag is dropped. A special name passes other special elements and halts only at a
            // boundary, with button added for p, and ol and ul for li.
            bool stops = (flags & kSpecial) ? (e.flags & kBoundary) || (name == "p" && e.name == "button") ||
                                                  (name == "li" && (e.name == "ol" || e.name == "ul"))
                                            : (e.flags & kSpecial);
            if (stops) return;
        }
    }

private:
    // The nearest of svg, math and foreignobject decides: HTML inside a foreignobject is not
    // foreign, while an svg nested in it is foreign again.
    bool InForeignContent() const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (it->name == "svg" || it->name == "math") return true;
            if (it->name == "foreignobject") return false;
        }
        return false;
    }

    // Size of the stack below the topmost element named target, searching down to the first
    // element that stops the search; npos when there is none.
    template <typename Target, typename Stop>
    std::size_t FindBelow(Target target, Stop stop) const {
        for (std::size_t at = open_.size(); at > 0; --at) {
            // Target before stop: li is itself special, so listStop would end the search at the
            // very li being looked for.
            if (target(open_[at - 1])) return at - 1;
            if (stop(open_[at - 1])) break;
        }
        return std::string::npos;
    }

    // npos means nothing was found, and the stack stays as it is.
    void PopToFound(std::size_t size) {
        if (size != std::string::npos) PopTo(size);
    }

    // Closes what a start tag ends without an end tag of its own. In "<p>a<p>b" the second p pops
    // the first, so a long run of unclosed paragraphs does not add up to depth. The rules run one
    // after another on the same stack, and one tag can trigger two: li closes an open p, then an
    // open li.
    void ImplyEnds(const std::string& name, std::uint8_t flags) {
        auto is = [](const OpenElement& e, std::initializer_list<std::string_view> names) {
            return std::find(names.begin(), names.end(), e.name) != names.end();
        };
        // A p outside an enclosing boundary or button is not closed from within it.
        auto pStop = [](const OpenElement& e) { return (e.flags & kBoundary) || e.name == "button"; };
        // address, div and p may stand between the new item and the open one: in
        // "<ul><li><div><li>" the second li pops the div and the first li. Any other special
        // element stops the search, so in "<ul><li><ul><li>" the inner ul keeps the outer li open.
        auto listStop = [](const OpenElement& e) {
            return (e.flags & kSpecial) && e.name != "address" && e.name != "div" && e.name != "p";
        };
        // The innermost table limits the search, so rows and row groups of a nested table leave
        // those of the outer one open.
        auto tableStop = [](const OpenElement& e) { return e.name == "table"; };
        if (flags & kClosesP) PopToFound(FindBelow([](const OpenElement& e) { return e.name == "p"; }, pStop));
        if (name == "li") PopToFound(FindBelow([](const OpenElement& e) { return e.name == "li"; }, listStop));
        if (name == "dd" || name == "dt")
            PopToFound(FindBelow([&](const OpenElement& e) { return is(e, {"dd", "dt"}); }, listStop));
        // Only an option at the very top is closed; one with an element still open inside it
        // stays.
        if ((name == "option" || name == "optgroup") && !open_.empty() && open_.back().name == "option")
            PopTo(open_.size() - 1);
        auto rowStop = [](const OpenElement& e) { return e.name == "tr" || e.name == "table"; };
        // Popping the old cell also clears the formatting entries made inside it, through PopTo.
        if (name == "td" || name == "th")
            PopToFound(FindBelow([&](const OpenElement& e) { return is(e, {"td", "th"}); }, rowStop));
        if (name == "tr") PopToFound(FindBelow([](const OpenElement& e) { return e.name == "tr"; }, tableStop));
        if (name == "tbody" || name == "thead" || name == "tfoot")
            PopToFound(FindBelow([&](const OpenElement& e) { return is(e, {"tbody", "thead", "tfoot"}); }, tableStop));
    }

    // A misnested formatting element is rebuilt around the blocks it straddles, which keeps the
    // stack as deep as before; only a cleanly nested one is really closed.
    void EndFormatting(const std::string& name) {
        // Three outcomes. With no special element in between, the element is closed with all above
        // it. In "<b><p></b>" the p stands in the way, so stack and list both stay and the depth
        // remains 3. When the search runs off the bottom, only the list entry goes.
        for (std::size_t at = open_.size(); at > 0; --at) {
            if (open_[at - 1].name == name) {
                RemoveFormatting(name);
                // No marker is lost here: each tag with kMarker also has kSpecial, so such an
                // element would have ended the walk first.
                return PopTo(at - 1);
            }
            if (open_[at - 1].flags & kSpecial) return;
        }
        // Reached after something like "<p><b></p>", where "</p>" popped the b but its list entry
        // stayed; a later "</b>" removes that entry.
        RemoveFormatting(name);
    }

    // Keeps at most three equal entries after the last marker, as the parser does.
    void AddFormatting(std::string key) {
        // Walking down from the top, earliest is overwritten at each match and ends as the lowest
        // equal entry. A fourth "<b>" in a row replaces the first, so the list stays at three
        // while the stack grows to four, a depth of 7.
        std::size_t equal = 0, earliest = 0;
        for (std::size_t at = formatting_.size(); at > 0 && !formatting_[at - 1].empty(); --at)
            if (formatting_[at - 1] == key) ++equal, earliest = at - 1;
        if (equal >= 3) formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
        formatting_.push_back(std::move(key));
    }

    bool HasFormatting(const std::string& name) const {
        // The space ends the name, so that "b" does not match the entry of a "big" tag.
        std::string prefix = name + ' ';
        for (std::size_t at = formatting_.size(); at > 0 && !formatting_[at - 1].empty(); --at)
            if (formatting_[at - 1].starts_with(prefix)) return true;
        return false;
    }

    // Removes just the newest entry of that name above the last marker. It may lie in the middle
    // of the list, and later entries keep their order.
    void RemoveFormatting(const std::string& name) {
        std::string prefix = name + ' ';
        for (std::size_t at = formatting_.size(); at > 0 && !formatting_[at - 1].empty(); --at)
            if (formatting_[at - 1].starts_with(prefix)) {
                formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(at - 1));
                return;
            }
    }

    // size is the number of elements left, so PopTo(0) empties the stack. All closing goes through
    // here, which keeps markers and their elements in step.
    void PopTo(std::size_t size) {
        while (open_.size() > size) {
            // Must look at the element before pop_back destroys it.
            if (open_.back().flags & kMarker) ClearFormattingToMarker();
            open_.pop_back();
        }
    }

    // Drops the entries down to the last marker and the marker itself. Entries below belong to the
    // content around the element and stay.
    void ClearFormattingToMarker() {
        while (!formatting_.empty()) {
            bool marker = formatting_.back().empty();
            formatting_.pop_back();
            if (marker) return;
        }
    }

    // Outermost element first; back() is the innermost.
    std::vector<OpenElement> open_;
    std::vector<std::string> formatting_;  // an empty entry is a marker
};

// Expects i on the first letter and leaves it on the delimiter: a space, '/', '>' or the end.
// "<DIV/>" gives "div". A '<' does not end the name, so "<a<b>" is one tag named "a<b".
std::string ReadName(std::string_view html, std::size_t& i) {
    std::string name;
    while (i < html.size() && !IsHtmlSpace(html[i]) && html[i] != '/' && html[i] != '>')
        name += ToLowerAscii(html[i++]);
    return name;
}

// Moves i past the tag's closing '>', skipping quoted attribute values; true for "/>".
bool SkipTagRest(std::string_view html, std::size_t& i) {
    // The last character that was not a space. A quote opens a value only after '=', with spaces
    // allowed between, so a stray quote elsewhere cannot swallow the '>'. After a quoted value it
    // holds the quote, so the slash in "<a b='/'>" does not count as self-closing.
    char previous = 0;
    while (i < html.size() && html[i] != '>') {
        char c = html[i];
        if ((c == '"' || c == '\'') && previous == '=') {
            std::size_t close = html.find(c, i + 1);
            // A value that is never closed takes the rest of the page: i goes to the last
            // character and the step below moves it to the end.
            i = close == std::string_view::npos ? html.size() - 1 : close;
        }
        if (!IsHtmlSpace(c)) previous = c;
        ++i;
    }
    // The loop stops on '>' or at the end; only a '>' is stepped over, so i never passes
    // html.size().
    if (i < html.size()) ++i;
    return previous == '/';
}

// Position of the end tag "</name" at or after from (letters in either case), or the end.
std::size_t FindEndTag(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        // Too little text is left for the name here, so none of the later positions can match
        // either.
        if (at + 2 + name.size() > html.size()) break;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) same = ToLowerAscii(html[at + 2 + k]) == name[k];
        // The position of the '<' itself, so that the main scan reads the end tag next and pops
        // the raw text element.
        if (same) return at;
    }
    // Without an end tag the rest of the page is raw text, and the scan finds no more tags.
    return html.size();
}

// A comment runs to "-->", so a '>' or a tag inside it is passed over; any other declaration ends
// at the first '>'. For a comment the result points just behind the first dash of "-->", which
// does no harm as the caller looks for the next '<'. An unclosed one takes the rest.
std::size_t SkipMarkupDeclaration(std::string_view html, std::size_t i) {
    std::size_t end = html.compare(i, 4, "<!--") == 0 ? html.find("-->", i + 4) : html.find('>', i);
    return end == std::string_view::npos ? html.size() : end + 1;
}

}  // namespace

// A result above limit says only that the limit was passed, not how deep the page goes. As one
// start tag adds at most two, it is then limit + 1 or limit + 2.
std::size_t EstimateHtmlNestingDepth(std::string_view html, std::size_t limit) {
    NestingModel model;
    std::size_t deepest = 0;
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        // 0 stands for a '<' at the very end, which falls through to the last branch.
        char next = i + 1 < html.size() ? html[i + 1] : 0;
        if (next == '!' || next == '?') {
            i = SkipMarkupDeclaration(html, i);
        } else if (next == '/' && i + 2 < html.size() && IsAsciiAlpha(html[i + 2])) {
            i += 2;
            std::string name = ReadName(html, i);
            // Attributes on an end tag are skipped like any others, so that a '>' in a quoted
            // value does not end the tag early.
            SkipTagRest(html, i);
            model.EndTag(name);
        } else if (next == '/' && i + 2 < html.size()) {
            // "</" without a letter opens a comment that the next '>' ends ("</>" is dropped
            // alike): the tags in it are no tags, and a "<style" in it opens no raw text.
            std::size_t end = html.find('>', i + 2);
            i = end == std::string_view::npos ? html.size() : end + 1;
        } else if (IsAsciiAlpha(next)) {
            ++i;
            std::string name = ReadName(html, i);
            std::size_t attributesStart = i;
            bool selfClosing = SkipTagRest(html, i);
            std::uint8_t flags = ClassOf(name);
            // Everything after this tag is text and nothing can close it, so the depth cannot grow
            // any more.
            if (name == "plaintext") break;
            // Reading the depth right after a start tag is enough, since end tags never add to it.
            model.StartTag(name, html.substr(attributesStart, i - attributesStart), selfClosing);
            deepest = std::max(deepest, model.Depth());
            if (deepest > limit) break;
            // The element is already open and counted; from the end tag found here, the next round
            // closes it.
            if (flags & kRawText) i = FindEndTag(html, i, name);
        } else {
            // A '<' that starts no tag, as in "a < b". Without this step the next find would
            // return the same position forever.
            ++i;
        }
    }
    return deepest;
}
