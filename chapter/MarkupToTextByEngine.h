#pragma once
// The body's rendered text as a browser gives it (document.body.innerText), every line break CR LF.

#include <string>
#include <string_view>

// Empty when the markup has no body or cannot be parsed. Nothing is kept between calls.
std::u16string MarkupToTextByEngine(std::u16string_view markup);
