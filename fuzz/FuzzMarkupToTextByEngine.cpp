// The accuracy-first engine on any markup: an XML tree when the page is well-formed, the HTML
// parser otherwise, then the rendered text.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "chapter/MarkupToTextByEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MarkupToTextByEngine(MarkupFromBytes(data, size));
    return 0;
}
