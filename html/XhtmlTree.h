#pragma once
// The tree that an XML parser builds for a page that is well-formed XML: empty elements stay
// empty, CDATA is text, and character references (HTML 4 names included) are decoded.

#include <string>
#include <string_view>

#include "html/MarkupTree.h"

// Fills tree from UTF-8 markup. False, with tree in an unspecified state, when the markup is not
// well-formed the way a browser's XML parser sees it: it fails ParseWellFormedXml, holds a
// character XML forbids, an '&' that starts no known reference, or a '<' in an attribute value.
// Entities of the internal subset are expanded first; a page whose entities cannot be expanded
// within bounds (ExpandInternalEntities) is refused too.
bool BuildXhtmlTree(MarkupTree& tree, std::string_view utf8);

// The same, the XML parser reading utf8's bytes in place rather than a copy of them: utf8 is
// changed whatever the outcome, and a caller that needs the markup again must make it anew.
bool BuildXhtmlTreeInPlace(MarkupTree& tree, std::string& utf8);
