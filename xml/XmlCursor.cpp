#include "xml/XmlCursor.h"

#include <pugixml.hpp>

#include "xml/DocumentEncoding.h"
#include "platform/FileSystem.h"
#include "text/HtmlEntities.h"
#include "text/Utf.h"
#include "xml/XmlParse.h"

struct XmlCursor::Document {
    pugi::xml_document tree;
    bool loaded = false;
    pugi::xml_node parent, current, child;

    pugi::xml_node Root() const { return tree.document_element(); }
};

XmlCursor::XmlCursor() : document_(std::make_unique<Document>()) {}
XmlCursor::~XmlCursor() = default;

bool XmlCursor::LoadFile(std::u16string_view path) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes || bytes->empty()) {
        LoadText({});
        return false;
    }
    return LoadText(Utf16ToUtf8(DecodeXmlFile(*bytes)));
}

bool XmlCursor::LoadText(std::string_view utf8) {
    Document& d = *document_;
    d.parent = d.current = d.child = pugi::xml_node();
    d.loaded = ParseWellFormedXml(d.tree, utf8);
    if (!d.loaded) d.tree.reset();
    return d.loaded;
}

namespace {

std::string_view LocalPart(std::string_view name) {
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace that the element's prefix, or the default namespace when it has none, is bound
// to where the element stands: the nearest declaration on it or its ancestors; empty for none.
std::u16string NamespaceOf(pugi::xml_node element) {
    std::string_view name = element.name();
    std::size_t colon = name.find(':');
    std::string declaration = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node node = element; node.type() == pugi::node_element; node = node.parent())
        if (pugi::xml_attribute a = node.attribute(declaration.c_str()))
            return DecodeReferences(Utf8ToUtf16(a.value()));
    return {};
}

// Searches the current element's children after the current child (the root becomes the current
// element when there is none) for the first element that matches; it becomes the current child.
template <class Match>
bool FindChildWhere(pugi::xml_node root, pugi::xml_node& current, pugi::xml_node& child, const Match& matches) {
    if (!current) current = root;
    for (pugi::xml_node node = child ? child.next_sibling() : current.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && matches(node)) {
            child = node;
            return true;
        }
    }
    return false;
}

}  // namespace

bool XmlCursor::FindElement(std::u16string_view name) {
    Document& d = *document_;
    if (!d.loaded) return false;
    std::string wanted = Utf16ToUtf8(name);
    return FindChildWhere(d.Root(), d.current, d.child,
                          [&wanted](pugi::xml_node node) { return wanted == node.name(); });
}

bool XmlCursor::FindElementInNamespace(std::u16string_view name, std::u16string_view namespaceUri) {
    Document& d = *document_;
    if (!d.loaded) return false;
    std::string wanted = Utf16ToUtf8(name);
    std::string_view local = LocalPart(wanted);
    return FindChildWhere(d.Root(), d.current, d.child, [&](pugi::xml_node node) {
        if (wanted == node.name()) return true;
        return local == LocalPart(node.name()) && NamespaceOf(node) == namespaceUri;
    });
}

bool XmlCursor::EnterElement() {
    Document& d = *document_;
    if (!d.current || !d.child) return false;
    d.parent = d.current;
    d.current = d.child;
    d.child = pugi::xml_node();
    return true;
}

bool XmlCursor::LeaveElement() {
    Document& d = *document_;
    if (!d.parent) return false;
    d.child = d.current;
    d.current = d.parent;
    pugi::xml_node above = d.current.parent();
    d.parent = above.type() == pugi::node_element ? above : pugi::xml_node();
    return true;
}

void XmlCursor::ResetChild() { document_->child = pugi::xml_node(); }

void XmlCursor::ResetPosition() {
    Document& d = *document_;
    d.parent = d.current = d.child = pugi::xml_node();
}

std::u16string XmlCursor::GetText() const {
    const Document& d = *document_;
    if (!d.child) return {};
    std::u16string text;
    for (pugi::xml_node node = d.child.first_child(); node; node = node.next_sibling()) {
        switch (node.type()) {
            case pugi::node_element: return {};
            case pugi::node_pcdata: text += DecodeReferences(Utf8ToUtf16(node.value())); break;
            case pugi::node_cdata: text += Utf8ToUtf16(node.value()); break;
            default: break;
        }
    }
    return text;
}

std::u16string XmlCursor::GetAttribute(std::u16string_view name) const {
    const Document& d = *document_;
    if (!d.current) return {};
    pugi::xml_attribute attribute = d.current.attribute(Utf16ToUtf8(name).c_str());
    if (!attribute) return {};
    return DecodeReferences(Utf8ToUtf16(attribute.value()));
}
