#pragma once
// Character references as the XML reader and the HTML engine decode them: the five XML entities,
// decimal and hexadecimal character references, and the 252 named entities of HTML 4.01.

#include <optional>
#include <string>
#include <string_view>

// Code point of an HTML 4.01 named entity ("nbsp" -> U+00A0), case-sensitive; nothing if unknown.
std::optional<char32_t> LookupHtmlEntity(std::u16string_view name);

// Code point of the text between '&' and ';': "#233", "#xE9", "apos" or an HTML 4.01 name.
std::optional<char32_t> LookupReference(std::u16string_view body);

// Replaces every known reference; any other '&' (unknown name, bad number, no ';') stays as written.
std::u16string DecodeReferences(std::u16string_view text);
