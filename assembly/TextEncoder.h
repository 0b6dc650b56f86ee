#pragma once
// The text's characters as the bytes of an output form, taken in pieces as they come.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>

#include "assembly/ConvertOptions.h"
#include "text/LegacyEncoding.h"

// Encodes a text that arrives in pieces exactly as the whole text would be encoded: a CR at the
// end of a piece waits for the next (with LF line ends only the CR of each CR LF pair goes), and
// a surrogate pair cut between two pieces stays one character. A lone surrogate becomes U+FFFD in
// UTF-8 and stays as it is in UTF-16; the legacy encodings treat it as their tables say
// (text/LegacyEncoding.h).
class TextEncoder {
public:
    explicit TextEncoder(OutputForm form);

    // The byte-order mark of the form; empty for UTF-8 without mark.
    std::string_view Mark() const;
    // Appends the bytes of piece to out; what a later piece may change is held back.
    void Encode(std::u16string_view piece, std::string& out);
    // The same a slice at a time, handing out to flush (which empties it) whenever it holds
    // blockBytes or more: a piece of any size needs no more than a block of bytes at once.
    void EncodeInBlocks(std::u16string_view piece, std::string& out, std::size_t blockBytes,
                        const std::function<void(std::string&)>& flush);
    // Appends what was held back: the text has ended.
    void Finish(std::string& out);
    // Code points encoded so far, line ends as written (a held-back unit not yet counted).
    std::uint64_t Characters() const { return characters_; }
    // Characters that the encoding could not hold, written as '?' (GBK, Big5).
    std::uint64_t Replaced() const { return legacy_ ? legacy_->Replaced() : 0; }
    // Forgets everything: a new text begins.
    void Reset();

private:
    void EncodeUnits(std::u16string_view units, std::string& out);

    OutputForm form_;
    char16_t heldCr_ = 0;         // a CR at the end of the last piece (LF line ends only)
    char16_t heldSurrogate_ = 0;  // a high surrogate at the end of the last piece (UTF-8 only)
    std::uint64_t characters_ = 0;
    bool afterHigh_ = false;  // the last unit counted was a high surrogate
    std::optional<LegacyEncoder> legacy_;
};

// The whole text as bytes of the given form, mark included.
std::string EncodeText(std::u16string_view text, const OutputForm& form);
