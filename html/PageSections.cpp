/*
 * Cuts a long XHTML page into sections that can each be parsed as a document of their own. One
 * pass over the markup counts open elements; inside the body it may cut where an element ends,
 * noting which elements are still open there. A section is rebuilt from the shared head, the start
 * tags open at its beginning, its own bytes, and then the matching end tags or, for the last one,
 * the page's tail. Markup that the scan does not accept fails the whole split. The noted tags are
 * views into the page, so its bytes must outlive the sections.
 */
#include "html/PageSections.h"

#include <algorithm>
#include <array>

#include "text/Ascii.h"

namespace {

using namespace std::string_view_literals;

// Bytes from 0x80 up pass, so a name may start with a multi-byte UTF-8 character; a digit or space
// after '<' does not.
bool IsNameStart(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':';
}

std::string_view LocalName(std::string_view name) {
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Elements whose boxes look at their children as a whole (tables, lists of options, disclosure
// widgets) or that leave the HTML namespace: never cut inside.
bool KeepsWhole(std::string_view name) {
    static constexpr std::array kNames = {
        "table"sv,  "caption"sv,  "colgroup"sv, "thead"sv,    "tbody"sv,   "tfoot"sv, "tr"sv,   "td"sv,   "th"sv,
        "select"sv, "optgroup"sv, "option"sv,   "datalist"sv, "details"sv, "svg"sv,   "math"sv, "ruby"sv, "textarea"sv};
    std::string_view local = LocalName(name);
    return std::find(kNames.begin(), kNames.end(), local) != kNames.end();
}

// The whole start tag, attributes included, opens the element again in the next section; the name,
// with its prefix, closes it in this one.
struct OpenElement {
    std::string_view startTag;
    std::string_view name;
};

// Inside the body depth_ is at least 2 (root and body), so depth_ - 2 elements are open below it.
// open_ holds the outermost of these, at most kMaxSectionNesting + 1, and is complete wherever a
// cut is allowed.
class Splitter {
public:
    Splitter(std::string_view page, std::size_t sectionBytes, PageSections& out)
        : page_(page), sectionBytes_(sectionBytes), out_(out) {}

    bool Run() {
        while (!done_) {
            std::size_t lt = page_.find('<', at_);
            if (lt == std::string_view::npos) return false;  // the body never ends
            at_ = lt;
            if (!Markup()) return false;
        }
        // A single section would be the whole body: nothing was split.
        return out_.sections.size() >= 2;
    }

private:
    std::string_view Rest() const { return page_.substr(at_); }

    // Callers pass a from behind the opening characters, so that these cannot count as part of the
    // end too.
    bool SkipPast(std::string_view end, std::size_t from) {
        std::size_t found = page_.find(end, from);
        if (found == std::string_view::npos) return false;
        at_ = found + end.size();
        return true;
    }

    // The '>' that ends the tag or declaration starting at from, quoted values skipped.
    std::size_t TagEnd(std::size_t from, bool refuseBracket) const {
        char quote = 0;
        for (std::size_t i = from; i < page_.size(); ++i) {
            char c = page_[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            } else if (c == '[' && refuseBracket) {
                return std::string_view::npos;
            }
        }
        return std::string_view::npos;
    }

    bool Markup() {
        // Comments and CDATA sections also begin with '<!', so they are tested before the
        // declaration.
        std::string_view rest = Rest();
        if (rest.starts_with("<?")) return SkipPast("?>", at_ + 2);
        if (rest.starts_with("<!--")) return SkipPast("-->", at_ + 4);
        if (rest.starts_with("<![CDATA[")) return depth_ > 0 && SkipPast("]]>", at_ + 9);
        if (rest.starts_with("<!")) {
            // A document type declaration, without an internal subset: its declarations could
            // change what the sections' parses make of them.
            std::size_t gt = TagEnd(at_ + 2, true);
            if (depth_ > 0 || gt == std::string_view::npos) return false;
            at_ = gt + 1;
            return true;
        }
        if (rest.starts_with("</")) return EndTag();
        return StartTag();
    }

    bool StartTag() {
        std::size_t nameEnd = at_ + 1;
        if (nameEnd >= page_.size() || !IsNameStart(page_[nameEnd])) return false;
        while (nameEnd < page_.size() && !IsXmlSpace(page_[nameEnd]) && page_[nameEnd] != '/' && page_[nameEnd] != '>')
            ++nameEnd;
        std::size_t gt = TagEnd(nameEnd, false);
        if (gt == std::string_view::npos) return false;
        std::string_view name = page_.substr(at_ + 1, nameEnd - at_ - 1);
        std::string_view tag = page_.substr(at_, gt + 1 - at_);
        bool empty = page_[gt - 1] == '/';
        at_ = gt + 1;
        if (depth_ == 0) {
            if (name != "html" || empty) return false;
        } else if (!inBody_ && depth_ == 1) {
            if (name == "frameset") return false;
            if (name == "body") {
                if (empty) return false;
                inBody_ = true;
                // The head runs through the body's start tag. Each section's document repeats it,
                // hence the bound on its size.
                out_.head = page_.substr(0, at_);
                if (out_.head.size() > kMaxSectionPreamble) return false;
                sectionStart_ = at_;
            }
        } else if (inBody_) {
            if (LocalName(name) == "style") return false;  // its rules apply to every section
            if (empty) {
                Cut();
                return true;
            }
            // Pushes only while open_ has no gap. Deeper elements are just counted in depth_,
            // which already forbids cuts there.
            if (open_.size() == depth_ - 2 && open_.size() <= kMaxSectionNesting) {
                open_.push_back(OpenElement{tag, name});
                openTagBytes_ += tag.size();
                if (KeepsWhole(name)) ++keptWhole_;
            }
        }
        if (!empty) ++depth_;
        return true;
    }

    // Depth alone tells which element ends, so the page's tags must be balanced.
    bool EndTag() {
        std::size_t gt = page_.find('>', at_ + 2);
        if (gt == std::string_view::npos || depth_ == 0) return false;
        if (inBody_ && depth_ == 2) {  // the body's own end tag
            // at_ stays on the end tag, so the tail begins with it.
            Section(at_);
            out_.tail = page_.substr(at_);
            done_ = true;
            return true;
        }
        if (!inBody_ && depth_ == 1) return false;  // the root ends before a body
        at_ = gt + 1;
        --depth_;
        if (inBody_) {
            // True only if the element that ended had been pushed. The body's own end returned
            // above, so depth_ - 2 cannot wrap.
            if (open_.size() > depth_ - 2) {
                if (KeepsWhole(open_.back().name)) --keptWhole_;
                openTagBytes_ -= open_.back().startTag.size();
                open_.pop_back();
            }
            Cut();
        }
        return true;
    }

    // At the end of an element inside the body: the place for a cut once the section is long
    // enough, unless it is too deep or inside something kept whole.
    void Cut() {
        // With sectionBytes_ 1000 and a section starting at 200, an element ending at 1150 makes
        // no cut, one ending at 1300 does. The tags to reopen count with the head because the next
        // section's document carries both ahead of its bytes.
        if (at_ - sectionStart_ < sectionBytes_ || depth_ - 2 > kMaxSectionNesting || keptWhole_ > 0 ||
            out_.head.size() + openTagBytes_ > kMaxSectionPreamble)
            return;
        // Must come before reopen_ is rebuilt: this section still needs the tags noted at the cut
        // before it.
        Section(at_);
        reopen_.clear();
        for (const OpenElement& e : open_) reopen_.push_back(e.startTag);
        sectionStart_ = at_;
    }

    void Section(std::size_t end) {
        PageSection section;
        section.bytes = page_.substr(sectionStart_, end - sectionStart_);
        section.openAtStart = reopen_;
        for (const OpenElement& e : open_) section.openAtEnd.push_back(e.name);
        out_.sections.push_back(std::move(section));
    }

    std::string_view page_;
    std::size_t sectionBytes_;
    PageSections& out_;
    std::size_t at_ = 0;
    std::size_t depth_ = 0;  // open elements, the root counted
    bool inBody_ = false;
    bool done_ = false;
    std::size_t sectionStart_ = 0;
    std::vector<OpenElement> open_;  // open below the body, as deep as cuts are made
    std::size_t keptWhole_ = 0;      // how many of open_ are kept whole
    std::size_t openTagBytes_ = 0;   // the bytes of open_'s start tags
    std::vector<std::string_view> reopen_;
};

}  // namespace

bool SplitPageSections(std::string_view page, std::size_t sectionBytes, PageSections& out) {
    out = PageSections{};
    if (Splitter(page, sectionBytes, out).Run()) return true;
    // A failed run may have filled part of out, so it is emptied again.
    out = PageSections{};
    return false;
}

// index must name an existing section.
std::string SectionDocument(const PageSections& sections, std::size_t index) {
    const PageSection& section = sections.sections[index];
    bool last = index + 1 == sections.sections.size();
    std::size_t size = sections.head.size() + section.bytes.size() + (last ? sections.tail.size() : 16);
    for (std::string_view tag : section.openAtStart) size += tag.size();
    for (std::string_view name : section.openAtEnd) size += name.size() + 3;
    std::string document;
    document.reserve(size);
    document.append(sections.head);
    for (std::string_view tag : section.openAtStart) document.append(tag);
    document.append(section.bytes);
    // The last section ends at the body's end tag with nothing open below the body, and the tail
    // brings that end tag itself.
    if (last) {
        document.append(sections.tail);
        return document;
    }
    // Innermost first: with div, then p in openAtEnd, p is closed before div.
    for (auto it = section.openAtEnd.rbegin(); it != section.openAtEnd.rend(); ++it)
        document.append("</").append(*it).append(">");
    document.append("</body></html>");
    return document;
}
