#pragma once
// A parsed page as plain data: elements and text nodes in document order, whichever parser
// (XML or HTML) built it. Names, texts and attribute values live in one character pool.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using MarkupNodeId = std::uint32_t;
inline constexpr MarkupNodeId kNoMarkupNode = 0xFFFFFFFFu;

enum class MarkupNamespace : std::uint8_t { Html, Svg, MathMl, Other };

struct MarkupSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct MarkupAttribute {
    MarkupSpan name;  // as written, prefix included ("epub:type"); lower case from the HTML parser
    MarkupSpan value;
};

struct MarkupNode {
    bool isText = false;
    MarkupNamespace ns = MarkupNamespace::Html;
    MarkupSpan name;  // an element's local name
    MarkupSpan text;  // a text node's characters
    std::uint32_t firstAttribute = 0;
    std::uint32_t attributeCount = 0;
    MarkupNodeId parent = kNoMarkupNode;
    MarkupNodeId firstChild = kNoMarkupNode;
    MarkupNodeId lastChild = kNoMarkupNode;
    MarkupNodeId nextSibling = kNoMarkupNode;
};

struct MarkupTree {
    std::u16string chars;
    std::vector<MarkupAttribute> attributes;
    std::vector<MarkupNode> nodes;   // nodes[0], when present, is the document element
    bool caseSensitiveNames = true;  // false for HTML, whose names the parser lower-cases

    std::u16string_view View(MarkupSpan span) const { return {chars.data() + span.offset, span.length}; }
    std::u16string_view Name(MarkupNodeId id) const { return View(nodes[id].name); }
    std::u16string_view Text(MarkupNodeId id) const { return View(nodes[id].text); }
    bool IsElement(MarkupNodeId id, MarkupNamespace ns, std::u16string_view name) const {
        return !nodes[id].isText && nodes[id].ns == ns && Name(id) == name;
    }
};

// Stores characters in the pool; false when the pool would outgrow 32-bit offsets.
bool StoreChars(MarkupTree& tree, std::u16string_view text, MarkupSpan& span);

// The same for UTF-8 text, decoded straight into the pool.
bool StoreUtf8Chars(MarkupTree& tree, std::string_view utf8, MarkupSpan& span);

// Appends a node as the last child of parent (kNoMarkupNode for the document element).
MarkupNodeId AppendMarkupNode(MarkupTree& tree, MarkupNodeId parent, const MarkupNode& node);

// Finds an element's attribute by its whole name; true and its value when it is there.
bool FindAttribute(const MarkupTree& tree, MarkupNodeId element, std::u16string_view name, std::u16string_view& value);

bool HasAttribute(const MarkupTree& tree, MarkupNodeId element, std::u16string_view name);

// Whether the attribute is there with a value that equals lowerCase, ASCII letters in any case.
bool AttributeIs(const MarkupTree& tree, MarkupNodeId element, std::u16string_view name, std::u16string_view lowerCase);
