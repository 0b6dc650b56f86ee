#pragma once
// The legacy Chinese encodings that older readers and devices take: GB18030, GBK and Big5, with
// tables of the program's own (made at build time from Debian's charmaps), so that the bytes are
// the same on every system.
//
//   LegacyEncoder encoder(LegacyCharset::Big5);
//   encoder.Encode(piece, bytes);     // as often as pieces come; a pair split between pieces is kept
//   encoder.Finish(bytes);            // a high surrogate left at the end
//   encoder.Replaced();               // characters that became '?'
//
// GB18030 holds every character; a lone surrogate (not a character) is written as U+FFFD. GBK and
// Big5 write '?' for what they cannot hold, and count it.

#include <cstdint>
#include <string>
#include <string_view>

enum class LegacyCharset { Gb18030, Gbk, Big5 };

// Appends the code of one code point; false (and '?' appended) when the charset cannot hold it.
bool AppendLegacyCode(LegacyCharset charset, char32_t cp, std::string& out);

class LegacyEncoder {
public:
    explicit LegacyEncoder(LegacyCharset charset) : charset_(charset) {}

    void Encode(std::u16string_view piece, std::string& out);
    // Ends the text: a high surrogate still waiting for its partner is written as a lone one.
    void Finish(std::string& out);
    std::uint64_t Replaced() const { return replaced_; }

private:
    void Put(char32_t cp, std::string& out);

    LegacyCharset charset_;
    char16_t pendingHigh_ = 0;
    std::uint64_t replaced_ = 0;
};
