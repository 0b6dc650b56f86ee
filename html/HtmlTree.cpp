/*
 * Parses HTML with Gumbo and copies the result into a MarkupTree. Pages whose estimated nesting is
 * too deep are refused before the parser runs. The parser takes its memory from a heap object that
 * can free every block at once, and a failed request jumps out of the parser back to the parse
 * call. The copy reads nodes that live in that heap, so it has to finish before the heap is
 * destroyed.
 */
#include "html/HtmlTree.h"

#include <gumbo.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "html/HtmlNesting.h"
#include "text/Ascii.h"

namespace {

// Every block the parser asks for, linked so that all of them can be released at once: the
// parser's own release walks its tree recursively, which deep pages would overflow. When a
// request fails, control returns to the parse call's start, since the parser checks none.
class ParserHeap {
public:
    ParserHeap() = default;
    // The heap owns its blocks; a copy would free them a second time.
    ParserHeap(const ParserHeap&) = delete;
    ParserHeap& operator=(const ParserHeap&) = delete;
    ~ParserHeap() {
        while (head_) {
            // Read before the block is freed, since the link lies inside it.
            Block* next = head_->next;
            std::free(head_);
            head_ = next;
        }
    }

    // The parser takes plain functions and passes back options.userdata, which must therefore
    // point to the ParserHeap.
    static void* Allocate(void* heap, std::size_t size) { return static_cast<ParserHeap*>(heap)->Take(size); }
    static void Release(void* heap, void* data) { static_cast<ParserHeap*>(heap)->Give(data); }

    // Set by setjmp in ParseOrNull, and valid for a jump only while that call is running.
    std::jmp_buf exhausted;

private:
    // The alignment makes the header's size a multiple of the strictest one, so the data behind it
    // is aligned as malloc's would be.
    struct alignas(std::max_align_t) Block {
        Block* previous;
        Block* next;
    };

    void* Take(std::size_t size) {
        // Guards the sum against wrapping: with a 16-byte header, a request of SIZE_MAX - 4 would
        // become 11 bytes.
        void* raw = size <= SIZE_MAX - sizeof(Block) ? std::malloc(sizeof(Block) + size) : nullptr;
        // Nothing has been linked yet, so the list is intact and the destructor frees the earlier
        // blocks.
        if (!raw) std::longjmp(exhausted, 1);
        auto* block = static_cast<Block*>(raw);
        block->previous = nullptr;
        block->next = head_;
        if (head_) head_->previous = block;
        head_ = block;
        return block + 1;
    }

    void Give(void* data) {
        if (!data) return;
        // Steps back from the data to its header, the reverse of what Take returned. A block
        // without a previous one is the head, so head_ itself moves on; the double links make this
        // take constant time.
        Block* block = static_cast<Block*>(data) - 1;
        (block->previous ? block->previous->next : head_) = block->next;
        if (block->next) block->next->previous = block->previous;
        std::free(block);
    }

    Block* head_ = nullptr;
};

// Kept free of objects with destructors, so that the jump back from a failed request is safe.
GumboOutput* ParseOrNull(ParserHeap& heap, const GumboOptions& options, std::string_view utf8) {
    // Zero on the first pass; a failed request arrives here again with 1.
    if (setjmp(heap.exhausted) != 0) return nullptr;
    return gumbo_parse_with_options(&options, utf8.data(), utf8.size());
}

MarkupNamespace NamespaceOf(GumboNamespaceEnum ns) {
    switch (ns) {
        case GUMBO_NAMESPACE_HTML: return MarkupNamespace::Html;
        case GUMBO_NAMESPACE_SVG: return MarkupNamespace::Svg;
        case GUMBO_NAMESPACE_MATHML: return MarkupNamespace::MathMl;
    }
    return MarkupNamespace::Other;
}

// The element's name as the parser normalised it: lower case, SVG names in their own case.
std::string ElementName(const GumboElement& element) {
    // A copy, because the call below cuts the piece down to the bare tag name. It is empty for
    // elements the parser added itself, which then take the name of their tag.
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG && original.length > 0)
        if (const char* svgName = gumbo_normalize_svg_tagname(&original)) return svgName;
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    // Names Gumbo does not know, such as custom elements, come from the source text.
    return ToLowerAscii(std::string_view(original.data, original.length));
}

bool AddElement(MarkupTree& tree, const GumboNode& from, MarkupNodeId parent, MarkupNodeId& id) {
    const GumboElement& element = from.v.element;
    MarkupNode node;
    node.ns = NamespaceOf(element.tag_namespace);
    if (!StoreUtf8Chars(tree, ElementName(element), node.name)) return false;
    // Taken before the attributes are added: a node's attributes are one unbroken run, given by
    // its start and count.
    node.firstAttribute = static_cast<std::uint32_t>(tree.attributes.size());
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        MarkupAttribute attribute;
        if (!StoreUtf8Chars(tree, a->name, attribute.name) || !StoreUtf8Chars(tree, a->value, attribute.value))
            return false;
        tree.attributes.push_back(attribute);
    }
    node.attributeCount = static_cast<std::uint32_t>(element.attributes.length);
    id = AppendMarkupNode(tree, parent, node);
    return true;
}

bool AddText(MarkupTree& tree, const GumboNode& from, MarkupNodeId parent) {
    MarkupNode node;
    node.isText = true;
    if (!StoreUtf8Chars(tree, from.v.text.text, node.text)) return false;
    AppendMarkupNode(tree, parent, node);
    return true;
}

// Null means the node is no element and has nothing to descend into.
const GumboVector* ChildrenOf(const GumboNode& node) {
    bool element = node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
    return element ? &node.v.element.children : nullptr;
}

// Copies the parser's tree below root in document order, without recursion.
bool CopyTree(MarkupTree& tree, const GumboNode* root) {
    const GumboNode* node = root;
    // Throughout the walk this is the copied node under which the current one belongs.
    MarkupNodeId parent = kNoMarkupNode;
    while (true) {
        const GumboVector* children = ChildrenOf(*node);
        if (children) {
            MarkupNodeId id;
            if (!AddElement(tree, *node, parent, id)) return false;
            // An element without children is not entered, so parent stays right for its next
            // sibling.
            if (children->length > 0) {
                node = static_cast<const GumboNode*>(children->data[0]);
                parent = id;
                continue;
            }
        } else if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
                   node->type == GUMBO_NODE_CDATA) {
            if (!AddText(tree, *node, parent)) return false;
        }
        // Moves to the next sibling, climbing until there is one. In <div><b>x</b>y</div>, x has
        // none, so the walk climbs to b and goes on with y under div. Stopping at root keeps it
        // from following root's own parent.
        while (node != root) {
            const GumboVector& siblings = node->parent->v.element.children;
            std::size_t next = node->index_within_parent + 1;
            if (next < siblings.length) {
                node = static_cast<const GumboNode*>(siblings.data[next]);
                break;
            }
            node = node->parent;
            // node and parent climb together, or the next sibling would be attached one level too
            // deep.
            parent = tree.nodes[parent].parent;
        }
        // Back at the root, either after the whole tree or at once when it has no children.
        if (node == root) return true;
    }
}

}  // namespace

bool BuildHtmlTree(MarkupTree& tree, std::string_view utf8) {
    // The caller may hand over a tree partly filled by a failed XHTML attempt.
    tree = MarkupTree{};
    tree.caseSensitiveNames = false;
    if (EstimateHtmlNestingDepth(utf8, kMaxHtmlNestingDepth) > kMaxHtmlNestingDepth) return false;
    ParserHeap heap;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParserHeap::Allocate;
    options.deallocator = &ParserHeap::Release;
    options.userdata = &heap;
    // Keeps the parser from spending memory on records of parse errors.
    options.max_errors = 0;
    GumboOutput* output = ParseOrNull(heap, options, utf8);
    // No separate release of the output is needed: heap frees it on return, and also when the copy
    // throws.
    return output && output->root && CopyTree(tree, output->root);
}
