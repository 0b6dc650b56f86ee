#pragma once
// The core's UTF-16 strings and Windows' wide strings hold the same code units.

#include <string>
#include <string_view>

inline std::wstring ToWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
