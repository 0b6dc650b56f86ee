#pragma once
// General entities that a page declares in the internal subset of its document type declaration
// (<!DOCTYPE html [ <!ENTITY name "value"> ]>), expanded the way an XML parser expands them:
// the replacement text stands in for each reference and is read as markup in its place. An
// external subset or entity is never fetched: a reference to an external entity in the page's
// content yields nothing.

#include <cstddef>
#include <string>
#include <string_view>

enum class EntityExpansion {
    None,      // no internal subset, or one that declares no general entity: the page as it is
    Expanded,  // expanded holds the page with every declared entity's references replaced
    Refused,   // a reference that cannot be expanded within bounds: recursion, nesting deeper
               // than kMaxEntityDepth, more than kMaxEntityReferences references, the page
               // growing by more than kMaxEntityGrowth bytes, or a parameter entity reference in
               // the subset; or one that an XML parser stops at: an external entity named in an
               // attribute value, an unparsed (NDATA) entity named anywhere
};

inline constexpr std::size_t kMaxEntityDepth = 16;
inline constexpr std::size_t kMaxEntityReferences = std::size_t{1} << 16;
inline constexpr std::size_t kMaxEntityGrowth = std::size_t{1} << 22;

// References in comments, CDATA sections and processing instructions of the page stay as they
// are; character references and undeclared names are left for the parser.
EntityExpansion ExpandInternalEntities(std::string_view utf8, std::string& expanded);
