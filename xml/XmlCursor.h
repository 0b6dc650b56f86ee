#pragma once
// XmlCursor: the program's view of one XML document held in memory.
//
// The position is three elements, each possibly absent: the parent, the current element and the
// current child (the element that FindElement found last). No operation throws; each reports
// through its result. Names are compared exactly, prefix included and case-sensitively;
// namespaces count only for FindElementInNamespace.

#include <memory>
#include <string>
#include <string_view>

class XmlCursor {
public:
    XmlCursor();
    ~XmlCursor();
    XmlCursor(const XmlCursor&) = delete;
    XmlCursor& operator=(const XmlCursor&) = delete;

    // Reads, decodes and parses a whole file and clears the position. True only for a well-formed
    // document with exactly one top-level element; undeclared entity references are no error.
    bool LoadFile(std::u16string_view path);

    // The same for a document already in memory (UTF-8).
    bool LoadText(std::string_view utf8);

    // Searches the current element's direct children after the current child (from the first
    // child when there is none); without a current element the root becomes it first.
    bool FindElement(std::u16string_view name);

    // The same search, but an element also matches when it is written with another prefix, or
    // none, and its namespace (by the xmlns declarations in scope where it stands) is
    // namespaceUri and its local name is name's part after the colon. So
    // ("manifest", package namespace) finds manifest as before, and opf:manifest when opf is
    // bound to the package namespace; a prefix bound elsewhere matches only by its whole name.
    bool FindElementInNamespace(std::u16string_view name, std::u16string_view namespaceUri);

    // The current child becomes the current element; the old current element the parent.
    bool EnterElement();

    // The parent becomes the current element again, the element that was current its child.
    bool LeaveElement();

    void ResetPosition();

    // Forgets the current child, so that the next search starts again at the current element's
    // first child.
    void ResetChild();

    // The current child's text: empty when it is absent, empty, or has child elements. Text pieces
    // and CDATA joined in order, references decoded, whitespace as written; comments, processing
    // instructions and whitespace-only pieces left out.
    std::u16string GetText() const;

    // The named attribute of the current element, references decoded; empty when absent.
    std::u16string GetAttribute(std::u16string_view name) const;

private:
    struct Document;
    std::unique_ptr<Document> document_;
};
