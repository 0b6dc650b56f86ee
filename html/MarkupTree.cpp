/*
 * Fills and searches the tree of a parsed page. A caller first stores strings in the character
 * pool, gets spans back and puts those into the nodes it appends. The attribute lookups hand out
 * views into that pool, which may dangle once it grows.
 */
#include "html/MarkupTree.h"
#include "text/Ascii.h"
#include "text/Utf.h"

#include <limits>

bool StoreChars(MarkupTree& tree, std::u16string_view text, MarkupSpan& span) {
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    // Compares with the room left, before anything is appended, so a refused text changes neither
    // pool nor span.
    if (text.size() > kLimit - tree.chars.size()) return false;
    span.offset = static_cast<std::uint32_t>(tree.chars.size());
    span.length = static_cast<std::uint32_t>(text.size());
    tree.chars.append(text);
    return true;
}

bool StoreUtf8Chars(MarkupTree& tree, std::string_view utf8, MarkupSpan& span) {
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    std::size_t start = tree.chars.size();
    AppendUtf8AsUtf16(utf8, tree.chars);
    // The UTF-16 length is known only after decoding, so on false the decoded characters are
    // already in the pool.
    if (tree.chars.size() > kLimit) return false;
    span.offset = static_cast<std::uint32_t>(start);
    span.length = static_cast<std::uint32_t>(tree.chars.size() - start);
    return true;
}

MarkupNodeId AppendMarkupNode(MarkupTree& tree, MarkupNodeId parent, const MarkupNode& node) {
    auto id = static_cast<MarkupNodeId>(tree.nodes.size());
    tree.nodes.push_back(node);
    MarkupNode& added = tree.nodes.back();
    added.parent = parent;
    added.firstChild = added.lastChild = added.nextSibling = kNoMarkupNode;
    if (parent != kNoMarkupNode) {
        // Looked up after push_back, which may move the nodes. If node 2 was the last child and
        // node 3 is added, 2 gets nextSibling 3 and firstChild stays.
        MarkupNode& p = tree.nodes[parent];
        if (p.lastChild == kNoMarkupNode) p.firstChild = id;
        else tree.nodes[p.lastChild].nextSibling = id;
        p.lastChild = id;
    }
    return id;
}

bool FindAttribute(const MarkupTree& tree, MarkupNodeId element, std::u16string_view name, std::u16string_view& value) {
    const MarkupNode& node = tree.nodes[element];
    for (std::uint32_t i = 0; i < node.attributeCount; ++i) {
        const MarkupAttribute& a = tree.attributes[node.firstAttribute + i];
        // Case-sensitive; of two attributes with one name the first wins.
        if (tree.View(a.name) == name) {
            value = tree.View(a.value);
            return true;
        }
    }
    return false;
}

bool HasAttribute(const MarkupTree& tree, MarkupNodeId element, std::u16string_view name) {
    std::u16string_view value;
    return FindAttribute(tree, element, name, value);
}

bool AttributeIs(const MarkupTree& tree, MarkupNodeId element, std::u16string_view name,
                 std::u16string_view lowerCase) {
    std::u16string_view value;
    return FindAttribute(tree, element, name, value) && EqualsIgnoringAsciiCase(value, lowerCase);
}
