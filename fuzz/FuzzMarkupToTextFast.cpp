// The speed-first scanner on any markup: one pass, whatever the tags, references and line breaks.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "chapter/MarkupToText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text = MarkupToTextFast(MarkupFromBytes(data, size));
    // Every line break that comes out is CR LF: a lone LF would break the output file's format.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) __builtin_trap();
    return 0;
}
