#include "html/RenderedText.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "html/CaseMapping.h"
#include "text/Ascii.h"
#include "text/HtmlEntities.h"
#include "text/Utf.h"

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kObjectReplacement = 0xFFFC;

bool IsCollapsible(char16_t c) { return c <= u' ' && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'); }

bool IsBlank(std::u16string_view text) { return std::all_of(text.begin(), text.end(), IsHtmlSpace<char16_t>); }

// The list of strings and required line break counts that the collection steps produce, folded
// as they come: a run of counts becomes as many line feeds as the largest of them, and counts at
// the start or the end disappear.
class TextSink {
public:
    void RequireBreaks(int count) {
        if (!out_.empty()) required_ = std::max(required_, count);
    }
    void Append(std::u16string_view text) {
        if (text.empty()) return;
        Flush();
        out_.append(text);
    }
    void Append(char16_t c) {
        Flush();
        out_.push_back(c);
    }
    // Puts a space that belongs after earlier text at the place where that text ended, which
    // the text of a float may have moved away from the end. Such spaces go in when the text is
    // taken, all in one pass. requiredThen is the count of line breaks pending at that place.
    void InsertSpace(std::size_t at, int requiredThen) {
        if (at != out_.size()) late_.push_back(at);
        else if (requiredThen > 0) Append(u' ');
        else out_.push_back(u' ');
    }
    std::size_t Size() const { return out_.size(); }
    void Reserve(std::size_t units) { out_.reserve(units); }
    int Required() const { return required_; }

    std::u16string Take() {
        if (late_.empty()) return std::move(out_);
        std::sort(late_.begin(), late_.end());
        std::u16string out;
        out.reserve(out_.size() + late_.size());
        std::size_t from = 0;
        for (std::size_t at : late_) {
            out.append(out_, from, at - from);
            out.push_back(u' ');
            from = at;
        }
        out.append(out_, from);
        return out;
    }

private:
    void Flush() {
        if (required_ == 0) return;
        out_.append(static_cast<std::size_t>(required_), u'\n');
        required_ = 0;
    }

    std::u16string out_;
    std::vector<std::size_t> late_;  // places of spaces still to insert, in out_ as it is
    int required_ = 0;
};

// White space collapsing within one block container's line of inline content. A collapsible
// space after text is held back until it is known not to end a line.
struct LineState {
    enum class At { LineStart, Text, Space } at = At::LineStart;
    char16_t last = 0;  // the last character laid out
    // The held space: where it goes, whether it is shown, whether its run held a line feed.
    std::size_t spaceAt = 0;
    int spaceRequired = 0;
    bool spaceVisible = false;
    bool spaceHadNewline = false;
};

// A single Latin or Greek letter as MathML shows an identifier of one letter: in mathematical
// italic. False for any other text.
bool MathItalic(std::u16string_view text, std::u16string& out) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsHtmlSpace(text[first])) ++first;
    while (last > first && IsHtmlSpace(text[last - 1])) --last;
    if (last - first != 1) return false;
    char16_t c = text[first];
    char32_t italic;
    if (c == u'h') italic = 0x210E;
    else if (c >= u'A' && c <= u'Z') italic = 0x1D434 + (c - u'A');
    else if (c >= u'a' && c <= u'z') italic = 0x1D44E + (c - u'a');
    else if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) italic = 0x1D6E2 + (c - 0x0391);
    else if (c >= 0x03B1 && c <= 0x03C9) italic = 0x1D6FC + (c - 0x03B1);
    else return false;
    out.assign(text.substr(0, first));
    AppendCodePoint(out, italic);
    out.append(text.substr(last));
    return true;
}

class Collector {
public:
    Collector(const MarkupTree& tree, const std::vector<BoxStyle>& styles) : tree_(&tree), styles_(&styles) {}

    std::u16string Run(MarkupNodeId element) {
        Begin(element);
        Walk({});
        return sink_.Take();
    }

    void Begin(MarkupNodeId element) {
        lines_.emplace_back();
        frames_.push_back(Frame{element, tree_->nodes[element].firstChild});
    }

    // Goes on from the open elements of another tree of the same page: in this one, each of
    // them is the first child of the one before, the outermost in the place of the first.
    bool Resume(const MarkupTree& tree, const std::vector<BoxStyle>& styles, std::span<const MarkupNodeId> open) {
        if (open.size() != frames_.size()) return false;
        tree_ = &tree;
        styles_ = &styles;
        for (std::size_t j = 0; j < open.size(); ++j) {
            frames_[j].node = open[j];
            frames_[j].next =
                j + 1 < open.size() ? tree.nodes[open[j + 1]].nextSibling : tree.nodes[open[j]].firstChild;
        }
        return true;
    }

    // Visits everything that is open, up to the end of the elements stayOpen (outermost first),
    // which are left open. False when the walk ends anywhere else.
    bool Walk(std::span<const MarkupNodeId> stayOpen) {
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            if (frame.next == kNoMarkupNode) {
                if (!stayOpen.empty() && frame.node == stayOpen.back()) return OpenAre(stayOpen);
                Leave(frame);
                frames_.pop_back();
                continue;
            }
            MarkupNodeId child = frame.next;
            frame.next = tree_->nodes[child].nextSibling;
            Visit(child);
        }
        return stayOpen.empty();
    }

    std::u16string Take() { return sink_.Take(); }
    void Reserve(std::size_t units) { sink_.Reserve(units); }

private:
    bool OpenAre(std::span<const MarkupNodeId> elements) const {
        if (elements.size() != frames_.size()) return false;
        for (std::size_t j = 0; j < elements.size(); ++j)
            if (frames_[j].node != elements[j]) return false;
        return true;
    }

    // What happens once an element's children are done.
    struct Frame {
        MarkupNodeId node;
        MarkupNodeId next;
        int breaks = 0;
        bool ownLine = false;
        bool tabAfter = false;
        bool newlineAfter = false;
    };

    LineState& Line() { return lines_.back(); }

    void Visit(MarkupNodeId id) {
        const BoxStyle& style = (*styles_)[id];
        if (style.display == BoxDisplay::None) return;
        if (tree_->nodes[id].isText) return VisitText(id, style);
        if (style.display == BoxDisplay::Contents) return frames_.push_back(Frame{id, tree_->nodes[id].firstChild});
        switch (style.kind) {
            case BoxKind::LineBreak: return ForcedBreak(style.visible);
            case BoxKind::Select: return VisitSelect(id, style.visible);
            case BoxKind::Option: return VisitOption(id, style.visible);
            default: break;
        }
        VisitBox(id, style);
    }

    void VisitBox(MarkupNodeId id, const BoxStyle& style) {
        Frame frame{id, tree_->nodes[id].firstChild};
        bool shown = style.visible;
        switch (style.display) {
            case BoxDisplay::TableCell:
                frame.ownLine = true;
                frame.tabAfter = shown && HasCellAfter(id);
                break;
            case BoxDisplay::TableRow: frame.newlineAfter = shown && HasLaterRow(id); break;
            case BoxDisplay::TableRowGroup: break;
            case BoxDisplay::TableColumn: frame.breaks = shown ? 1 : 0; break;
            case BoxDisplay::Block:
                if (!style.outOfFlow) EndLine();
                frame.ownLine = true;
                frame.breaks = shown ? (style.kind == BoxKind::Paragraph ? 2 : 1) : 0;
                break;
            case BoxDisplay::InlineBlock:
                Atomic();
                frame.ownLine = true;
                frame.breaks = shown && style.kind == BoxKind::Paragraph ? 2 : 0;
                break;
            default: frame.breaks = shown && style.kind == BoxKind::Paragraph ? 2 : 0; break;
        }
        if (style.kind == BoxKind::Replaced) frame.next = kNoMarkupNode;
        sink_.RequireBreaks(frame.breaks);
        if (frame.ownLine) lines_.emplace_back();
        frames_.push_back(frame);
    }

    void Leave(const Frame& frame) {
        if (frame.ownLine) lines_.pop_back();
        if (frame.tabAfter) sink_.Append(u'\t');
        if (frame.newlineAfter) sink_.Append(u'\n');
        sink_.RequireBreaks(frame.breaks);
    }

    void VisitText(MarkupNodeId id, const BoxStyle& style) {
        std::u16string_view text = tree_->Text(id);
        const BoxStyle& parent = (*styles_)[tree_->nodes[id].parent];
        if (IsTableStructure(parent) && IsBlank(text)) return;
        std::u16string transformed;
        if (style.textTransform == TextTransform::MathAuto) {
            if (parent.kind == BoxKind::MathIdentifier && MathItalic(text, transformed)) text = transformed;
        } else if (style.textTransform != TextTransform::None) {
            if (!caseMapping_) caseMapping_.emplace();
            transformed = caseMapping_->Transform(text, style.textTransform, Line().last);
            text = transformed;
        }
        // Text directly in a flex or grid container is an anonymous block of its own.
        if (parent.flexOrGrid) lines_.emplace_back();
        switch (style.whiteSpace) {
            case WhiteSpace::Pre:
            case WhiteSpace::PreWrap:
            case WhiteSpace::BreakSpaces: PreservedText(text, style.visible); break;
            default: CollapsedText(text, style.visible, style.whiteSpace == WhiteSpace::PreLine); break;
        }
        if (parent.flexOrGrid) lines_.pop_back();
    }

    static bool IsTableStructure(const BoxStyle& s) {
        return s.table || s.display == BoxDisplay::TableRowGroup || s.display == BoxDisplay::TableRow ||
               s.display == BoxDisplay::TableColumn;
    }

    void CollapsedText(std::u16string_view text, bool visible, bool keepLineFeeds) {
        std::size_t i = 0;
        while (i < text.size()) {
            char16_t c = text[i];
            LineState& line = Line();
            if (keepLineFeeds && c == u'\n') {
                ForcedBreak(visible);
                ++i;
            } else if (IsCollapsible(c)) {
                if (line.at == LineState::At::Text) HoldSpace(visible, c == u'\n');
                else if (line.at == LineState::At::Space) line.spaceHadNewline |= c == u'\n';
                ++i;
            } else {
                // A run of characters that white space processing leaves alone goes out whole.
                std::size_t end = i + 1;
                while (end < text.size() && !IsCollapsible(text[end])) ++end;
                if (line.at == LineState::At::Space) PlaceHeldSpace(c);
                if (visible) sink_.Append(text.substr(i, end - i));
                line.at = LineState::At::Text;
                line.last = text[end - 1];
                i = end;
            }
        }
    }

    void PreservedText(std::u16string_view text, bool visible) {
        if (text.empty()) return;
        LineState& line = Line();
        if (line.at == LineState::At::Space) PlaceHeldSpace(text.front());
        if (visible) sink_.Append(text);
        line.at = text.back() == u'\n' ? LineState::At::LineStart : LineState::At::Text;
        line.last = text.back();
    }

    void HoldSpace(bool visible, bool newline) {
        LineState& line = Line();
        line.at = LineState::At::Space;
        line.spaceAt = sink_.Size();
        line.spaceRequired = sink_.Required();
        line.spaceVisible = visible;
        line.spaceHadNewline = newline;
    }

    // The held space stays, unless it came from a line feed next to a zero width space.
    void PlaceHeldSpace(char16_t next) {
        LineState& line = Line();
        bool removed = line.spaceHadNewline && (line.last == kZeroWidthSpace || next == kZeroWidthSpace);
        if (line.spaceVisible && !removed) sink_.InsertSpace(line.spaceAt, line.spaceRequired);
        line.at = LineState::At::Text;
    }

    // A block box ends the line before it: a held space there is dropped.
    void EndLine() { Line().at = LineState::At::LineStart; }

    void ForcedBreak(bool visible) {
        EndLine();
        if (visible) sink_.Append(u'\n');
    }

    // An atomic inline is like a character that white space does not collapse into.
    void Atomic() {
        LineState& line = Line();
        if (line.at == LineState::At::Space) PlaceHeldSpace(kObjectReplacement);
        line.at = LineState::At::Text;
        line.last = kObjectReplacement;
    }

    bool IsRendered(MarkupNodeId id) const {
        if ((*styles_)[id].display == BoxDisplay::None) return false;
        return !tree_->nodes[id].isText || !IsBlank(tree_->Text(id));
    }

    // Whether another cell follows in the same row. In a row, anything rendered makes a cell;
    // cells outside one share an anonymous row only with the cells right next to them.
    bool HasCellAfter(MarkupNodeId cell) const {
        bool inRow = (*styles_)[tree_->nodes[cell].parent].display == BoxDisplay::TableRow;
        for (MarkupNodeId s = tree_->nodes[cell].nextSibling; s != kNoMarkupNode; s = tree_->nodes[s].nextSibling)
            if (IsRendered(s))
                return inRow || (!tree_->nodes[s].isText && (*styles_)[s].display == BoxDisplay::TableCell);
        return false;
    }

    bool IsRowAt(MarkupNodeId id) const {
        return !tree_->nodes[id].isText && (*styles_)[id].display == BoxDisplay::TableRow;
    }

    bool RowGroupHasRow(MarkupNodeId id) const {
        for (MarkupNodeId c = tree_->nodes[id].firstChild; c != kNoMarkupNode; c = tree_->nodes[c].nextSibling)
            if (IsRowAt(c)) return true;
        return false;
    }

    // Whether another row of the same table follows: in the row's own group or a later one.
    bool HasLaterRow(MarkupNodeId row) const {
        for (MarkupNodeId s = tree_->nodes[row].nextSibling; s != kNoMarkupNode; s = tree_->nodes[s].nextSibling)
            if (IsRowAt(s)) return true;
        MarkupNodeId group = tree_->nodes[row].parent;
        if (group == kNoMarkupNode || (*styles_)[group].display != BoxDisplay::TableRowGroup) return false;
        for (MarkupNodeId s = tree_->nodes[group].nextSibling; s != kNoMarkupNode; s = tree_->nodes[s].nextSibling) {
            if (tree_->nodes[s].isText) continue;
            if (IsRowAt(s) || ((*styles_)[s].display == BoxDisplay::TableRowGroup && RowGroupHasRow(s))) return true;
        }
        return false;
    }

    // Text of an option as its text property gives it: the text inside it, scripts left out,
    // white space collapsed and trimmed.
    std::u16string OptionText(MarkupNodeId option) const {
        std::u16string text;
        bool space = false;
        MarkupNodeId node = tree_->nodes[option].firstChild;
        while (node != kNoMarkupNode) {
            const MarkupNode& n = tree_->nodes[node];
            if (n.isText) {
                for (char16_t c : tree_->Text(node)) {
                    if (IsHtmlSpace(c)) {
                        space = !text.empty();
                        continue;
                    }
                    if (space) text.push_back(u' ');
                    space = false;
                    text.push_back(c);
                }
            }
            bool script = !n.isText && tree_->Name(node) == u"script";
            node = script ? NextSkippingChildren(node, option) : Next(node, option);
        }
        return text;
    }

    MarkupNodeId NextSkippingChildren(MarkupNodeId node, MarkupNodeId within) const {
        while (node != within) {
            if (tree_->nodes[node].nextSibling != kNoMarkupNode) return tree_->nodes[node].nextSibling;
            node = tree_->nodes[node].parent;
        }
        return kNoMarkupNode;
    }

    MarkupNodeId Next(MarkupNodeId node, MarkupNodeId within) const {
        if (tree_->nodes[node].firstChild != kNoMarkupNode) return tree_->nodes[node].firstChild;
        return NextSkippingChildren(node, within);
    }

    void EmitOption(MarkupNodeId option) {
        sink_.RequireBreaks(1);
        sink_.Append(OptionText(option));
        sink_.RequireBreaks(1);
    }

    void VisitOption(MarkupNodeId option, bool visible) {
        EndLine();
        if (visible) EmitOption(option);
    }

    bool IsHtml(MarkupNodeId id, std::u16string_view name) const {
        return tree_->IsElement(id, MarkupNamespace::Html, name);
    }

    // A select shows its options, each on a line of its own, and its option groups' options.
    void VisitSelect(MarkupNodeId select, bool visible) {
        Atomic();
        if (!visible) return;
        MarkupNodeId node = tree_->nodes[select].firstChild;
        while (node != kNoMarkupNode) {
            if (IsHtml(node, u"option")) {
                EmitOption(node);
                node = NextSkippingChildren(node, select);
            } else if (IsHtml(node, u"optgroup")) {
                sink_.RequireBreaks(1);
                for (MarkupNodeId c = Next(node, node); c != kNoMarkupNode;) {
                    bool option = IsHtml(c, u"option");
                    if (option) EmitOption(c);
                    c = option || IsHtml(c, u"optgroup") ? NextSkippingChildren(c, node) : Next(c, node);
                }
                sink_.RequireBreaks(1);
                node = NextSkippingChildren(node, select);
            } else {
                node = Next(node, select);
            }
        }
    }

    const MarkupTree* tree_;
    const std::vector<BoxStyle>* styles_;
    std::optional<CaseMapping> caseMapping_;
    TextSink sink_;
    std::vector<LineState> lines_;
    std::vector<Frame> frames_;
};

bool IsTableInternal(BoxDisplay d) {
    return d == BoxDisplay::TableCell || d == BoxDisplay::TableRow || d == BoxDisplay::TableRowGroup ||
           d == BoxDisplay::TableColumn;
}

// Whether an element's box may stay open from one section to the next: a box whose text is that
// of its children one after another, none of which looks at its siblings.
bool CarriesOver(const MarkupTree& tree, const std::vector<BoxStyle>& styles, MarkupNodeId id) {
    const BoxStyle& s = styles[id];
    bool box = s.display == BoxDisplay::Block || s.display == BoxDisplay::Inline ||
               s.display == BoxDisplay::InlineBlock || s.display == BoxDisplay::Contents;
    if (!box || s.table || s.inSvg || s.inMath || (s.kind != BoxKind::Ordinary && s.kind != BoxKind::Paragraph) ||
        tree.IsElement(id, MarkupNamespace::Html, u"details"))
        return false;
    for (MarkupNodeId c = tree.nodes[id].firstChild; c != kNoMarkupNode; c = tree.nodes[c].nextSibling)
        if (!tree.nodes[c].isText && IsTableInternal(styles[c].display)) return false;
    return true;
}

// body and the count elements open below it, each the first (or last) child of the one before.
bool OpenChain(const MarkupTree& tree, MarkupNodeId body, std::size_t count, bool first,
               std::vector<MarkupNodeId>& chain) {
    chain.assign(1, body);
    for (std::size_t i = 0; i < count; ++i) {
        const MarkupNode& node = tree.nodes[chain.back()];
        MarkupNodeId child = first ? node.firstChild : node.lastChild;
        if (child == kNoMarkupNode || tree.nodes[child].isText) return false;
        chain.push_back(child);
    }
    return true;
}

}  // namespace

struct SectionedBodyText::State {
    std::size_t expectedUnits = 0;
    std::optional<Collector> collector;
    std::vector<BoxStyle> openStyles;  // the styles of the elements left open, outermost first
};

SectionedBodyText::SectionedBodyText(std::size_t expectedUnits) : state_(std::make_unique<State>()) {
    state_->expectedUnits = expectedUnits;
}

SectionedBodyText::~SectionedBodyText() = default;

bool SectionedBodyText::Add(const MarkupTree& tree, const std::vector<BoxStyle>& styles, MarkupNodeId body,
                            std::size_t openAtStart, std::size_t openAtEnd, bool last) {
    std::vector<MarkupNodeId> start, end;
    if (!OpenChain(tree, body, openAtStart, true, start) || !OpenChain(tree, body, openAtEnd, false, end)) return false;
    for (std::vector<MarkupNodeId>* chain : {&start, &end})
        for (MarkupNodeId id : *chain)
            if (!CarriesOver(tree, styles, id)) return false;
    State& state = *state_;
    if (!state.collector) {
        if (openAtStart != 0) return false;
        state.collector.emplace(tree, styles);
        state.collector->Reserve(state.expectedUnits);
        state.collector->Begin(body);
    } else {
        // The elements carried over must be boxed here as they were where they started.
        if (state.openStyles.size() != start.size()) return false;
        for (std::size_t j = 0; j < start.size(); ++j)
            if (!(styles[start[j]] == state.openStyles[j])) return false;
        if (!state.collector->Resume(tree, styles, start)) return false;
    }
    if (!state.collector->Walk(last ? std::span<const MarkupNodeId>() : std::span<const MarkupNodeId>(end)))
        return false;
    state.openStyles.clear();
    for (MarkupNodeId id : end) state.openStyles.push_back(styles[id]);
    return true;
}

std::u16string SectionedBodyText::Take() { return state_->collector ? state_->collector->Take() : std::u16string(); }

std::u16string CollectRenderedText(const MarkupTree& tree, const std::vector<BoxStyle>& styles, MarkupNodeId element) {
    if (styles[element].display != BoxDisplay::None) return Collector(tree, styles).Run(element);
    std::u16string text;
    for (MarkupNodeId id = element + 1; id < tree.nodes.size() && tree.nodes[id].parent >= element; ++id)
        if (tree.nodes[id].isText) text.append(tree.Text(id));
    return text;
}
