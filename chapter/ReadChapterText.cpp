#include "chapter/ReadChapterText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/BusyIndicator.h"
#include "platform/CodePage.h"
#include "xml/DocumentEncoding.h"
#include "platform/FileSystem.h"
#include "text/Utf.h"
#include "text/Ascii.h"

namespace {

// A chapter this large is not a chapter; refusing it beats truncating its size to 32 bits.
constexpr std::uint64_t kMaxChapterBytes = (std::uint64_t{1} << 32) - 1;

// RTF is text, but its later bytes never make it UTF-8.
constexpr std::string_view kRtfOpening = "{\\rt";

bool StartsWith(std::string_view bytes, std::string_view opening, std::size_t at = 0) {
    return bytes.size() >= at + opening.size() && bytes.compare(at, opening.size(), opening) == 0;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// "BM", then a header that a bitmap really has: reserved words zero, and a known size of the
// information header. A text that happens to begin "BM" has neither.
bool IsBitmap(std::string_view bytes) {
    if (!StartsWith(bytes, "BM") || bytes.size() < 18 || LittleEndian32(bytes, 6) != 0) return false;
    std::uint32_t infoSize = LittleEndian32(bytes, 14);
    return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108 ||
           infoSize == 124;
}

// Files that open like this are not UTF-8 text, whatever their bytes look like afterwards.
bool OpensLikeNonUtf8(std::string_view bytes) { return StartsWith(bytes, kRtfOpening) || IsBinaryFileOpening(bytes); }

std::optional<std::string> ReadWholeChapter(std::u16string_view path) { return ReadWholeFile(path, kMaxChapterBytes); }

// After the byte-order mark. A last odd byte is kept as a unit of its own.
std::u16string DecodeUtf16(std::string_view bytes, ByteOrder order) {
    return Utf16BytesToUnits(bytes.substr(std::min<std::size_t>(bytes.size(), 2)), order, OddFinalByte::PaddedWithZero);
}

// Producers do declare GBK, Big5 or Shift_JIS chapters; the declaration reads them right whatever
// the locale. Without one (or with a name we don't know) the locale's code page decides.
std::u16string DecodeUnmarked(std::string_view bytes) {
    std::string declared = DeclaredEncoding(bytes);
    std::string lower = ToLowerAscii(declared);
    // Bytes that spell out a declaration in ASCII are not UTF-16, whatever they claim.
    bool claimsUtf16 = lower.rfind("utf-16", 0) == 0 || lower == "unicode" || lower == "unicodefffe";
    if (!declared.empty() && !claimsUtf16) {
        if (auto text = DecodeNamedEncoding(bytes, declared)) return std::move(*text);
    }
    return DecodeAnsi(bytes);
}

// A stray NUL must not cut the rest of a chapter off; it carries no text of its own.
std::u16string WithoutNul(std::u16string text) {
    text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
    return text;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t LoadWord(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

bool IsBinaryFileOpening(std::string_view bytes) {
    using namespace std::string_view_literals;
    // Pictures, fonts, sounds, films and containers that producers put into the spine.
    constexpr std::string_view kOpenings[] = {
        "\x89PNG"sv,  "\xFF\xD8\xFF"sv,
        "GIF87a"sv,   "GIF89a"sv,
        "II*\0"sv,    "MM\0*"sv,     // pictures
        "\0\0\1\0"sv, "\0\0\2\0"sv,  // icons and cursors
        "\0\1\0\0"sv, "OTTO\0"sv,
        "true\0"sv,   "ttcf\0"sv,
        "wOFF"sv,     "wOF2"sv,  // fonts
        "ID3\2"sv,    "ID3\3"sv,
        "ID3\4"sv,    "OggS"sv,
        "fLaC"sv,     "\x1A\x45\xDF\xA3"sv,  // sound, Matroska film
        "%PDF"sv,     "\xD0\xCF\x11\xE0"sv,
        "PK\3\4"sv,   "PK\5\6"sv,  // PDF, OLE compound file, ZIP
    };
    for (std::string_view opening : kOpenings)
        if (StartsWith(bytes, opening)) return true;
    if (StartsWith(bytes, "RIFF") &&
        (StartsWith(bytes, "WEBP", 8) || StartsWith(bytes, "WAVE", 8) || StartsWith(bytes, "AVI ", 8)))
        return true;
    if (StartsWith(bytes, "ftyp", 4)) return true;  // ISO media: MP4, M4A, HEIF, AVIF
    // MPEG audio frame sync. FF FE opens UTF-16 and UTF-32 text instead.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        (static_cast<unsigned char>(bytes[1]) & 0xF0) == 0xF0 && static_cast<unsigned char>(bytes[1]) != 0xFE)
        return true;
    return IsBitmap(bytes);
}

bool IsUtf8Text(const unsigned char* bytes, std::ptrdiff_t count) {
    if (count <= 0) return false;
    int pending = 0;
    bool sevenBit = true;
    std::ptrdiff_t i = 0;
    while (i < count) {
        // Between sequences, ASCII bytes change nothing: skip them eight at a time, and whole
        // three-byte sequences (CJK text) one at a time.
        if (pending == 0) {
            while (count - i >= 8 && (LoadWord(bytes + i) & kHighBits) == 0) i += 8;
            while (count - i >= 3 && (bytes[i] & 0xF0) == 0xE0 && (bytes[i + 1] & 0xC0) == 0x80 &&
                   (bytes[i + 2] & 0xC0) == 0x80) {
                i += 3;
                sevenBit = false;
            }
            if (i == count) break;
        }
        unsigned char byte = bytes[i++];
        if (byte >= 0x80) sevenBit = false;
        if (pending > 0) {
            if ((byte & 0xC0) != 0x80) return false;
            --pending;
        } else if (byte >= 0x80) {
            int leadingOnes = std::countl_one(byte);
            if (leadingOnes == 1) return false;
            pending = leadingOnes - 1;
        }
    }
    return pending == 0 && !sevenBit;
}

void SwapByteOrder(std::u16string& text) {
    for (char16_t& unit : text) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
}

TextFileKind ClassifyTextBytes(std::string_view bytes) {
    if (bytes.empty()) return TextFileKind::Ansi;
    unsigned char head[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    std::memcpy(head, bytes.data(), std::min<std::size_t>(bytes.size(), 4));
    if (head[0] == 0xFF && head[1] == 0xFE)
        return head[2] == 0 && head[3] == 0 ? TextFileKind::Ansi : TextFileKind::Utf16LE;
    if (head[0] == 0x00 && head[1] == 0x00 && head[2] == 0xFE && head[3] == 0xFF) return TextFileKind::Ansi;
    if (head[0] == 0xFE && head[1] == 0xFF) return TextFileKind::Utf16BE;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return TextFileKind::Utf8;
    if (OpensLikeNonUtf8(bytes)) return TextFileKind::Ansi;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return IsUtf8Text(data, static_cast<std::ptrdiff_t>(bytes.size())) ? TextFileKind::Utf8 : TextFileKind::Ansi;
}

TextFileKind ClassifyTextFile(std::u16string_view path) {
    auto bytes = ReadWholeChapter(path);
    return bytes ? ClassifyTextBytes(*bytes) : TextFileKind::Unreadable;
}

namespace {

// Whether ReadChapterText would decode these bytes as UTF-8 that is strictly valid and holds no
// NUL: then they stand for its text as they are, byte-order mark left out. Bytes that are
// strictly valid pass the structural test too, which is therefore spared: without a byte-order
// mark, ClassifyTextBytes calls them UTF-8 when a byte is above 7 bits and they open like no
// other format (the openings of UTF-16 and UTF-32 are never valid UTF-8).
bool IsPlainUtf8Chapter(std::string_view bytes) {
    if (bytes.size() <= 3) return false;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else {
        auto high = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; };
        if (OpensLikeNonUtf8(bytes) || std::none_of(bytes.begin(), bytes.end(), high)) return false;
    }
    return IsStrictUtf8(bytes) && std::memchr(bytes.data(), 0, bytes.size()) == nullptr;
}

// The text of a chapter's bytes, classified as kind (ClassifyTextBytes).
std::u16string DecodeChapterBytes(const std::string& bytes, TextFileKind kind) {
    // A picture or a font decoded as text is a page of garbage; a marked text file is text.
    bool marked = kind == TextFileKind::Utf16LE || kind == TextFileKind::Utf16BE || StartsWith(bytes, "\xEF\xBB\xBF");
    if (!marked && IsBinaryFileOpening(bytes)) return {};
    switch (kind) {
        case TextFileKind::Unreadable: return {};
        case TextFileKind::Utf16LE: return WithoutNul(DecodeUtf16(bytes, ByteOrder::LittleEndian));
        case TextFileKind::Utf16BE: return WithoutNul(DecodeUtf16(bytes, ByteOrder::BigEndian));
        case TextFileKind::Utf8: {
            if (bytes.size() <= 3) return {};
            std::string_view view(bytes);
            if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
            return WithoutNul(Utf8ToUtf16(view));
        }
        case TextFileKind::Ansi: return WithoutNul(DecodeUnmarked(bytes));
    }
    return {};
}

}  // namespace

std::u16string ReadChapterText(std::u16string_view path) {
    BusyScope busy;
    // One read serves both the classification and the decoding.
    auto bytes = ReadWholeChapter(path);
    return bytes ? DecodeChapterBytes(*bytes, ClassifyTextBytes(*bytes)) : std::u16string();
}

ChapterMarkup ReadChapterMarkup(std::u16string_view path) {
    BusyScope busy;
    ChapterMarkup markup;
    auto bytes = ReadWholeChapter(path);
    if (!bytes) return markup;
    if (IsPlainUtf8Chapter(*bytes)) {
        if (StartsWith(*bytes, "\xEF\xBB\xBF")) bytes->erase(0, 3);
        markup.utf8 = std::move(*bytes);
        markup.isUtf8 = true;
    } else {
        markup.text = DecodeChapterBytes(*bytes, ClassifyTextBytes(*bytes));
    }
    return markup;
}
