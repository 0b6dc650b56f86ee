#pragma once
// The HTML engine: a page of markup in, the text a browser gives for its body (innerText) out.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Markup that is well-formed XML with an XHTML body is read as XHTML, anything else as HTML.
// The page's own style sheets and style attributes apply; nothing outside the page is loaded and
// no script runs, so canvas and noscript show their fallback content. Every line break of the
// result is CR LF. Empty when there is no body or the markup cannot be read (too deeply
// nested, memory exhausted). Nothing is kept between calls.
std::u16string RenderBodyText(std::u16string_view markup);

// The same for markup in UTF-8, taken over so that a large page is held once: the XML parser
// reads it in place and it goes as soon as the tree is built. When the page turns out to be
// HTML, reread gives the markup again for the HTML parser. A page of 16 MiB or more is taken in
// sections (RenderBodyTextInSections) when it can be.
std::u16string RenderBodyTextUtf8(std::string markup, const std::function<std::string()>& reread);

// The body text of a well-formed XHTML page parsed and rendered a section of about sectionBytes
// at a time (PageSections), so that no tree of the whole page is ever held: the same text as
// RenderBodyTextUtf8 gives, or nothing when the page cannot be taken that way.
std::optional<std::u16string> RenderBodyTextInSections(std::string_view utf8, std::size_t sectionBytes);
