#include "html/XhtmlTree.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "html/InternalSubset.h"
#include "text/HtmlEntities.h"
#include "text/Utf.h"
#include "xml/XmlParse.h"

namespace {

// Whether one of the eight bytes of word is below 0x20 or is 0xEF (the lead byte of U+FFFE and
// U+FFFF): the only bytes that can begin a forbidden character.
bool MayHoldForbidden(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    std::uint64_t below20 = (word - 0x20 * kOnes) & ~word & kHigh;
    std::uint64_t ef = word ^ (0xEF * kOnes);
    return (below20 | ((ef - kOnes) & ~ef & kHigh)) != 0;
}

// C0 controls other than tab, LF and CR, and the noncharacters U+FFFE and U+FFFF.
bool HasForbiddenCharacter(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight bytes at a time, looked at one by one only when one of them may matter.
        std::size_t stop = n;
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if (!MayHoldForbidden(word)) {
                i += 8;
                continue;
            }
            stop = i + 8;
        }
        for (; i < stop; ++i) {
            unsigned char b = bytes[i];
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return true;
            if (b == 0xEF && i + 2 < n && bytes[i + 1] == 0xBF && (bytes[i + 2] & 0xFE) == 0xBE) return true;
        }
    }
    return false;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends text with its line breaks as an XML parser hands them on: CR LF and CR become LF.
void AppendNormalisedLines(std::u16string_view raw, std::u16string& out) {
    std::size_t from = 0;
    for (std::size_t cr = raw.find(u'\r'); cr != std::u16string_view::npos; cr = raw.find(u'\r', from)) {
        out.append(raw.substr(from, cr - from));
        if (cr + 1 == raw.size() || raw[cr + 1] != u'\n') out.push_back(u'\n');
        from = cr + 1;
    }
    out.append(raw.substr(from));
}

// Decodes every reference; false at one that a browser's XML parser would refuse. A CR written
// as a reference stays.
bool DecodeXmlText(std::u16string_view raw, std::u16string& out) {
    out.clear();
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t amp = raw.find(u'&', i);
        if (amp == std::u16string_view::npos) amp = raw.size();
        AppendNormalisedLines(raw.substr(i, amp - i), out);
        if (amp == raw.size()) break;
        std::size_t semicolon = raw.find(u';', amp + 1);
        if (semicolon == std::u16string_view::npos) return false;
        std::optional<char32_t> cp = LookupReference(raw.substr(amp + 1, semicolon - amp - 1));
        if (!cp || !IsXmlChar(*cp)) return false;
        AppendCodePoint(out, *cp);
        i = semicolon + 1;
    }
    return true;
}

MarkupNamespace NamespaceOf(std::string_view uri) {
    if (uri == "http://www.w3.org/1999/xhtml") return MarkupNamespace::Html;
    if (uri == "http://www.w3.org/2000/svg") return MarkupNamespace::Svg;
    if (uri == "http://www.w3.org/1998/Math/MathML") return MarkupNamespace::MathMl;
    return MarkupNamespace::Other;
}

// The namespace declarations in scope while the tree is walked: (prefix, uri) pairs, innermost
// last, and for each open element the number of pairs that were in scope before it.
struct NamespaceScopes {
    std::vector<std::pair<std::string_view, std::string_view>> bindings;
    std::vector<std::size_t> marks;

    void Enter(pugi::xml_node element) {
        marks.push_back(bindings.size());
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (name == "xmlns") bindings.emplace_back("", a.value());
            else if (name.starts_with("xmlns:")) bindings.emplace_back(name.substr(6), a.value());
        }
    }
    void Leave() {
        bindings.resize(marks.back());
        marks.pop_back();
    }
    MarkupNamespace Resolve(std::string_view prefix) const {
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
            if (it->first == prefix) return NamespaceOf(it->second);
        return MarkupNamespace::Other;
    }
};

bool Holds(std::string_view text, char c) { return std::memchr(text.data(), c, text.size()) != nullptr; }

class TreeBuilder {
public:
    // The pool never holds more units than the markup has bytes: room for them all is reserved
    // at once (and touched only as far as it is used), so that the pool is never copied.
    TreeBuilder(MarkupTree& tree, std::size_t markupBytes) : tree_(tree) { tree_.chars.reserve(markupBytes); }

    bool AddElement(pugi::xml_node element, MarkupNodeId parent, MarkupNodeId& id) {
        std::string_view qualified = element.name();
        std::size_t colon = qualified.find(':');
        MarkupNode node;
        node.ns = scopes_.Resolve(colon == std::string_view::npos ? "" : qualified.substr(0, colon));
        std::string_view local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        if (!StoreUtf8Chars(tree_, local, node.name)) return false;
        node.firstAttribute = static_cast<std::uint32_t>(tree_.attributes.size());
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
            std::string_view value = a.value();
            if (Holds(value, '<')) return false;
            MarkupAttribute attribute;
            if (!StoreUtf8Chars(tree_, a.name(), attribute.name) || !StoreText(value, false, attribute.value))
                return false;
            tree_.attributes.push_back(attribute);
        }
        node.attributeCount = static_cast<std::uint32_t>(tree_.attributes.size()) - node.firstAttribute;
        id = AppendMarkupNode(tree_, parent, node);
        return true;
    }

    bool AddText(pugi::xml_node text, MarkupNodeId parent) {
        MarkupNode node;
        node.isText = true;
        if (!StoreText(text.value(), text.type() == pugi::node_cdata, node.text)) return false;
        AppendMarkupNode(tree_, parent, node);
        return true;
    }

    // Visits every node below root in document order without recursion.
    bool Walk(pugi::xml_node root) {
        pugi::xml_node node = root;
        MarkupNodeId parent = kNoMarkupNode;
        while (true) {
            MarkupNodeId id = kNoMarkupNode;
            if (node.type() == pugi::node_element) {
                scopes_.Enter(node);
                if (!AddElement(node, parent, id)) return false;
                if (node.first_child()) {
                    node = node.first_child();
                    parent = id;
                    continue;
                }
                scopes_.Leave();
            } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                if (!AddText(node, parent)) return false;
            }
            while (node != root && !node.next_sibling()) {
                node = node.parent();
                scopes_.Leave();
                parent = tree_.nodes[parent].parent;
            }
            if (node == root) return true;
            node = node.next_sibling();
        }
    }

private:
    // Stores text as the parser hands it on: references decoded (not in CDATA) and line breaks
    // normalised. Text with neither goes into the pool as it is decoded.
    bool StoreText(std::string_view utf8, bool cdata, MarkupSpan& span) {
        bool references = !cdata && Holds(utf8, '&');
        if (!references && !Holds(utf8, '\r')) return StoreUtf8Chars(tree_, utf8, span);
        raw_.clear();
        AppendUtf8AsUtf16(utf8, raw_);
        if (cdata) {
            scratch_.clear();
            AppendNormalisedLines(raw_, scratch_);
        } else if (!DecodeXmlText(raw_, scratch_)) {
            return false;
        }
        return StoreChars(tree_, scratch_, span);
    }

    MarkupTree& tree_;
    NamespaceScopes scopes_;
    std::u16string raw_, scratch_;
};

}  // namespace

namespace {

// Parses markup whose internal entities are expanded, in place when it is writable.
bool BuildExpandedTree(MarkupTree& tree, std::string_view utf8, std::string* writable) {
    if (HasForbiddenCharacter(utf8)) return false;
    pugi::xml_document document;
    bool parsed =
        writable ? ParseWellFormedXmlInPlace(document, *writable, true) : ParseWellFormedXml(document, utf8, true);
    return parsed && TreeBuilder(tree, utf8.size()).Walk(document.document_element());
}

// writable, when given, holds the bytes of utf8 and may be parsed in place.
bool BuildTree(MarkupTree& tree, std::string_view utf8, std::string* writable) {
    tree = MarkupTree{};
    std::string expanded;
    switch (ExpandInternalEntities(utf8, expanded)) {
        case EntityExpansion::None: return BuildExpandedTree(tree, utf8, writable);
        case EntityExpansion::Expanded: return BuildExpandedTree(tree, expanded, &expanded);
        case EntityExpansion::Refused: return false;  // read as HTML, like any page the XML parser refuses
    }
    return false;
}

}  // namespace

bool BuildXhtmlTree(MarkupTree& tree, std::string_view utf8) { return BuildTree(tree, utf8, nullptr); }

bool BuildXhtmlTreeInPlace(MarkupTree& tree, std::string& utf8) { return BuildTree(tree, utf8, &utf8); }
