/*
 * Converts UTF-16 text that arrives in pieces to bytes of one encoding, so that a cut between
 * pieces does not break a line end or a surrogate pair. Encode adjusts line ends if the form asks
 * for it, then EncodeUnits counts code points and converts. A trailing CR or high surrogate is
 * held until the next piece shows what follows it. The order is therefore Mark, the pieces, then
 * Finish, with Reset before another text.
 */
#include "assembly/TextEncoder.h"

#include <algorithm>
#include <bit>

#include "text/Utf.h"

namespace {

void AppendUtf16(std::string& bytes, std::u16string_view text, bool bigEndian) {
    if (!bigEndian && std::endian::native == std::endian::little) {
        // The text's own bytes are already UTF-16LE.
        bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
        return;
    }
    // Bytes are placed one by one, whatever the machine's own order: U+4E2D becomes 4E 2D in
    // big-endian form and 2D 4E in little-endian form.
    const std::size_t start = bytes.size();
    bytes.resize(start + 2 * text.size());
    char* to = bytes.data() + start;
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        *to++ = bigEndian ? high : low;
        *to++ = bigEndian ? low : high;
    }
}

// EncodeUnits dereferences the result without a test, so each encoding it sends to legacy_ must
// have an encoder here.
std::optional<LegacyEncoder> LegacyEncoderFor(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030: return LegacyEncoder(LegacyCharset::Gb18030);
        case TextEncoding::Gbk: return LegacyEncoder(LegacyCharset::Gbk);
        case TextEncoding::Big5: return LegacyEncoder(LegacyCharset::Big5);
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
        case TextEncoding::Utf8:
        case TextEncoding::Utf8WithMark: break;
    }
    return std::nullopt;
}

}  // namespace

TextEncoder::TextEncoder(OutputForm form) : form_(form), legacy_(LegacyEncoderFor(form.encoding)) {}

// Encode does not write the mark; the caller puts it in front of the first bytes.
std::string_view TextEncoder::Mark() const {
    switch (form_.encoding) {
        case TextEncoding::Utf16Le: return "\xFF\xFE";
        case TextEncoding::Utf16Be: return "\xFE\xFF";
        case TextEncoding::Utf8WithMark: return "\xEF\xBB\xBF";
        case TextEncoding::Utf8:
        case TextEncoding::Gb18030:
        case TextEncoding::Gbk:
        case TextEncoding::Big5: break;
    }
    return {};
}

void TextEncoder::Reset() {
    // Anything held from the previous text is dropped, not written, and the legacy encoder is
    // built anew so that it carries nothing over.
    heldCr_ = heldSurrogate_ = 0;
    characters_ = 0;
    afterHigh_ = false;
    legacy_ = LegacyEncoderFor(form_.encoding);
}

void TextEncoder::Encode(std::u16string_view piece, std::string& out) {
    if (piece.empty()) return;
    if (form_.lineEnding == LineEnding::CrLf) {
        EncodeUnits(piece, out);
        return;
    }
    std::u16string units;
    units.reserve(piece.size() + 1);
    // The CR that ended the last piece is written only if no LF follows. "a\r" then "\nb" gives
    // "a\nb", while "a\r" then "b" keeps the lone CR.
    if (heldCr_ && piece.front() != u'\n') units.push_back(u'\r');
    heldCr_ = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != u'\r') units.push_back(piece[i]);
        else if (i + 1 == piece.size()) heldCr_ = u'\r';
        else if (piece[i + 1] != u'\n') units.push_back(u'\r');
    }
    EncodeUnits(units, out);
}

void TextEncoder::EncodeInBlocks(std::u16string_view piece, std::string& out, std::size_t blockBytes,
                                 const std::function<void(std::string&)>& flush) {
    // A unit gives at most three bytes.
    const std::size_t sliceUnits = std::max<std::size_t>(blockBytes / 3, 1);
    while (!piece.empty()) {
        const std::u16string_view slice = piece.substr(0, sliceUnits);
        piece.remove_prefix(slice.size());
        Encode(slice, out);
        if (out.size() >= blockBytes) flush(out);
    }
}

void TextEncoder::EncodeUnits(std::u16string_view units, std::string& out) {
    if (units.empty()) return;
    // Counted after the line ends are adjusted, so a CR LF reduced to LF counts once.
    characters_ += CountCodePoints(units, afterHigh_);
    switch (form_.encoding) {
        case TextEncoding::Utf16Le: AppendUtf16(out, units, false); return;
        case TextEncoding::Utf16Be: AppendUtf16(out, units, true); return;
        case TextEncoding::Gb18030:
        case TextEncoding::Gbk:
        case TextEncoding::Big5: legacy_->Encode(units, out); return;
        case TextEncoding::Utf8:
        case TextEncoding::Utf8WithMark: break;
    }
    // D83D at the end of one call and DE00 at the start of the next become the four bytes F0 9F 98
    // 80. If no low surrogate follows, the held one is converted alone.
    if (heldSurrogate_) {
        const char16_t pair[2] = {heldSurrogate_, units.front()};
        heldSurrogate_ = 0;
        const bool joined = IsLowSurrogate(units.front());
        out += Utf16ToUtf8(std::u16string_view(pair, joined ? 2 : 1));
        if (joined) units.remove_prefix(1);
    }
    if (!units.empty() && IsHighSurrogate(units.back())) {
        heldSurrogate_ = units.back();
        units.remove_suffix(1);
    }
    out += Utf16ToUtf8(units);
}

void TextEncoder::Finish(std::string& out) {
    // The CR goes through EncodeUnits, which first releases a surrogate held from before it, so
    // their order is kept. The legacy encoder finishes last because this CR may still pass through
    // it.
    if (heldCr_) {
        heldCr_ = 0;
        const char16_t cr = u'\r';
        EncodeUnits(std::u16string_view(&cr, 1), out);
    }
    if (heldSurrogate_) {
        const char16_t lone = heldSurrogate_;
        heldSurrogate_ = 0;
        out += Utf16ToUtf8(std::u16string_view(&lone, 1));
    }
    if (legacy_) legacy_->Finish(out);
}

std::string EncodeText(std::u16string_view text, const OutputForm& form) {
    TextEncoder encoder(form);
    std::string bytes(encoder.Mark());
    encoder.Encode(text, bytes);
    encoder.Finish(bytes);
    return bytes;
}
