#pragma once
// Well-formed XML as the program defines it, for everything that reads XML (the XmlCursor and
// the HTML engine's XHTML path).

#include <pugixml.hpp>

#include <string>
#include <string_view>

// Parses UTF-8 text into tree, keeping references undecoded (the callers decode HTML 4 names
// too), line breaks as written, CDATA as its own nodes, and no comments or processing
// instructions. True only for a well-formed document: markup that parses, exactly one top-level
// element, and no text outside it. Undeclared entity references are no error. Whitespace-only
// text is dropped unless keepBlankText is set.
bool ParseWellFormedXml(pugi::xml_document& tree, std::string_view utf8, bool keepBlankText = false);

// The same, parsing the bytes where they lie instead of a copy of them: the buffer must outlive
// tree, and its bytes are changed by the parse whatever its outcome.
bool ParseWellFormedXmlInPlace(pugi::xml_document& tree, std::string& utf8, bool keepBlankText = false);
