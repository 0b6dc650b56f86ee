#pragma once
// Core paths as text: Windows paths in UTF-16, in which both '\' and '/' separate components.
// Nothing here looks at a file system; platform/NativePath.h turns these into native paths.

#include <string>
#include <string_view>
#include <vector>

constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Where the last separator stands; npos when there is none.
std::size_t LastPathSeparator(std::u16string_view path);

// folder, '\', name; no second separator when folder already ends with one.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

// What stands before the last separator; empty when there is none.
std::u16string_view FolderOf(std::u16string_view path);

// What stands after the last separator; the whole path when there is none.
std::u16string_view FileNameOf(std::u16string_view path);

// The pieces between separators, empty ones included ("a//b" gives "a", "", "b"; "" gives "").
std::vector<std::u16string_view> PathComponents(std::u16string_view path);
