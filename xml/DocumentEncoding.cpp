#include "xml/DocumentEncoding.h"

#include <optional>

#include "platform/CodePage.h"
#include "text/Utf.h"
#include "text/Ascii.h"

namespace {

// The value after "name" and optional blanks, '=' and optional quotes; empty when malformed.
std::string ValueAfter(std::string_view text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
        ++pos;
    if (pos >= text.size() || text[pos] != '=') return {};
    ++pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    char quote = pos < text.size() && (text[pos] == '"' || text[pos] == '\'') ? text[pos++] : '\0';
    std::string value;
    while (pos < text.size() && value.size() < 40) {
        char c = text[pos++];
        if (c == quote || (!quote && (c == ' ' || c == ';' || c == '>' || c == '/' || c == '"' || c == '\''))) break;
        value.push_back(c);
    }
    return value;
}

std::string XmlDeclarationEncoding(std::string_view head) {
    std::size_t start = 0;
    while (start < head.size() &&
           (head[start] == ' ' || head[start] == '\t' || head[start] == '\r' || head[start] == '\n'))
        ++start;
    if (head.substr(start, 5) != "<?xml") return {};
    std::size_t end = head.find("?>", start);
    std::string_view decl = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::size_t at = FindIgnoringAsciiCase(decl, "encoding");
    return at == std::string_view::npos ? std::string{} : ValueAfter(decl, at + 8);
}

std::string MetaCharset(std::string_view head) {
    for (std::size_t meta = FindIgnoringAsciiCase(head, "<meta"); meta != std::string_view::npos;
         meta = FindIgnoringAsciiCase(head, "<meta", meta + 5)) {
        std::size_t end = head.find('>', meta);
        std::string_view tag = head.substr(meta, end == std::string_view::npos ? std::string_view::npos : end - meta);
        std::size_t at = FindIgnoringAsciiCase(tag, "charset");
        if (at != std::string_view::npos) {
            std::string value = ValueAfter(tag, at + 7);
            if (!value.empty()) return value;
        }
    }
    return {};
}

}  // namespace

std::string DeclaredEncoding(std::string_view bytes) {
    std::string_view head = bytes.substr(0, 2048);
    std::string name = XmlDeclarationEncoding(head);
    if (name.empty()) name = MetaCharset(head);
    return name;
}

std::u16string DecodeXmlFile(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToUtf16(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16BytesToUnits(bytes.substr(2), ByteOrder::LittleEndian);
    if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16BytesToUnits(bytes.substr(2), ByteOrder::BigEndian);
    // "<?" in UTF-16 without a mark: the declaration cannot be read as ASCII, so look at the shape.
    if (bytes.substr(0, 4) == std::string_view("<\0?\0", 4)) return Utf16BytesToUnits(bytes, ByteOrder::LittleEndian);
    if (bytes.substr(0, 4) == std::string_view("\0<\0?", 4)) return Utf16BytesToUnits(bytes, ByteOrder::BigEndian);
    std::string declared = DeclaredEncoding(bytes);
    if (!declared.empty()) {
        if (std::optional<std::u16string> text = DecodeNamedEncoding(bytes, declared)) return std::move(*text);
        return DecodeAnsi(bytes);
    }
    if ((!bytes.empty() && bytes[0] == '<') || IsStrictUtf8(bytes)) return Utf8ToUtf16(bytes);
    return DecodeAnsi(bytes);
}
