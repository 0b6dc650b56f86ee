#pragma once
// The first heading of a chapter (h1 to h6): what names a chapter that the navigation does not.

#include <string>
#include <string_view>

// The text of the first h1..h6 element of the markup, on one line: its markup made text as the
// speed-first path makes it, every run of white space one space, none at either end. Empty when
// the markup has no heading, or only an empty one.
std::u16string FirstHeadingText(std::u16string_view markup);

// The same for a chapter file (decoded as ReadChapterText decodes it).
std::u16string FirstHeadingOfFile(std::u16string_view path);
