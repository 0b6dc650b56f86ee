// The speed-first scanner on any markup: one pass, whatever the tags, references and line breaks.
// Markup that is valid UTF-8 is scanned as bytes too, which must give the very same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "chapter/MarkupToText.h"
#include "text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text = MarkupToTextFast(MarkupFromBytes(data, size));
    // Every line break that comes out is CR LF: a lone LF would break the output file's format.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) __builtin_trap();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (IsStrictUtf8(bytes) && bytes.find('\0') == std::string_view::npos &&
        MarkupToTextFastUtf8(bytes) != MarkupToTextFast(Utf8ToUtf16(bytes)))
        __builtin_trap();
    return 0;
}
