#pragma once
// A large XHTML page cut into sections between the elements of its body, so that the engine can
// parse and render one section at a time instead of holding a tree of the whole page. Each
// section makes a document of its own: the page's head, the start tags of the elements that are
// open where the section starts, the section's bytes, and end tags for whatever is still open.
//
// The cutting reads only the markup's structure; whether the sections are well-formed is left to
// the XML parser, and a page is cut only where a well-formed page's sections are well-formed too.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct PageSection {
    std::string_view bytes;                     // the page's own bytes
    std::vector<std::string_view> openAtStart;  // start tags of the open elements below body, outermost first
    std::vector<std::string_view> openAtEnd;    // names of the open elements below body, outermost first
};

struct PageSections {
    std::string_view head;  // the page up to and including the body's start tag
    std::vector<PageSection> sections;
    std::string_view tail;  // from the body's end tag to the end of the page
};

// Elements open at a cut are copied into the next section, so cuts are made only this deep.
inline constexpr std::size_t kMaxSectionNesting = 32;
// Every section repeats the head and the start tags of the elements open at its start: a page
// whose head is longer is not cut, and no cut is made where they would be longer together.
inline constexpr std::size_t kMaxSectionPreamble = std::size_t{256} << 10;

// Cuts page after the first element end inside the body that comes sectionBytes or more after
// the previous cut, nested no deeper than kMaxSectionNesting below body and inside no element
// that is laid out from its children as a whole (a table and its parts, select, details, ruby,
// textarea) and no SVG or MathML. False, and nothing to cut, when the page has fewer than two
// sections or its shape is not the plain one that cutting relies on: an unprefixed html root
// whose first body or frameset child is a body, a head of at most kMaxSectionPreamble bytes, no
// internal subset in its document type declaration, no style element in the body, and markup
// that parses the way an XML parser reads it as far as the cutting looks.
bool SplitPageSections(std::string_view page, std::size_t sectionBytes, PageSections& out);

// The document of sections.sections[index].
std::string SectionDocument(const PageSections& sections, std::size_t index);
