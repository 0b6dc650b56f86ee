#pragma once
// Legacy code pages. "ANSI" is the code page that the user's locale would have on Windows.

#include <optional>
#include <string>
#include <string_view>

// The Windows ANSI code page for the current locale (LC_ALL, LC_CTYPE, LANG): 936 for zh_CN,
// zh_SG and any unknown, C or POSIX locale; 950, 932, 949, 874 and 1250-1258 for the others.
int AnsiCodePage();

// The code page that a Windows locale name such as "zh_TW.UTF-8" or "de_DE" would have.
int AnsiCodePageForLocale(std::string_view locale);

// Decodes bytes in a Windows code page (936 decodes as GB18030). A byte sequence that does
// not decode becomes U+FFFD and decoding goes on.
std::u16string DecodeCodePage(std::string_view bytes, int codePage);

// Decodes in the ANSI code page of the current locale.
std::u16string DecodeAnsi(std::string_view bytes);

// Decodes bytes in an encoding named as documents name them ("GBK", "utf-8", "Shift_JIS",
// "windows-1252", "UTF-16"...); nothing when the name is not known.
std::optional<std::u16string> DecodeNamedEncoding(std::string_view bytes, std::string_view name);

// The part of DecodeNamedEncoding that each system does its own way: a legacy encoding by its
// name, in lower case without trailing blanks.
std::optional<std::u16string> DecodeLegacyNamedEncoding(std::string_view bytes, std::string lowerName);
