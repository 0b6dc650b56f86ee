#include "xml/XmlParse.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "text/Ascii.h"

namespace {

bool IsBlank(const char* text) {
    for (; *text; ++text)
        if (!IsXmlSpace(*text)) return false;
    return true;
}

bool HasUniqueAttributes(pugi::xml_node element) {
    pugi::xml_attribute first = element.first_attribute();
    if (!first || !first.next_attribute()) return true;
    std::unordered_set<std::string_view> seen;
    for (pugi::xml_attribute a = first; a; a = a.next_attribute())
        if (!seen.insert(a.name()).second) return false;
    return true;
}

// Walks every element without recursion, so that deep documents cannot exhaust the stack.
bool AllAttributesUnique(pugi::xml_node root) {
    pugi::xml_node node = root;
    while (node) {
        if (node.type() == pugi::node_element && !HasUniqueAttributes(node)) return false;
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node && node != root && !node.next_sibling()) node = node.parent();
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return true;
}

// As a fragment, text outside the root element is kept, so that it can be refused below.
unsigned ParseOptions(bool keepBlankText) {
    unsigned options = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_fragment;
    return keepBlankText ? options | pugi::parse_ws_pcdata : options;
}

bool IsWellFormedTree(const pugi::xml_document& tree) {
    int elements = 0;
    for (pugi::xml_node node = tree.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) ++elements;
        else if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && !IsBlank(node.value()))
            return false;
    }
    return elements == 1 && AllAttributesUnique(tree.document_element());
}

}  // namespace

bool ParseWellFormedXml(pugi::xml_document& tree, std::string_view utf8, bool keepBlankText) {
    pugi::xml_parse_result result =
        tree.load_buffer(utf8.data(), utf8.size(), ParseOptions(keepBlankText), pugi::encoding_utf8);
    return result && IsWellFormedTree(tree);
}

bool ParseWellFormedXmlInPlace(pugi::xml_document& tree, std::string& utf8, bool keepBlankText) {
    pugi::xml_parse_result result =
        tree.load_buffer_inplace(utf8.data(), utf8.size(), ParseOptions(keepBlankText), pugi::encoding_utf8);
    return result && IsWellFormedTree(tree);
}
