// The accuracy-first engine on any markup: an XML tree when the page is well-formed, the HTML
// parser otherwise, then the rendered text. A page that can be rendered in sections must give
// the very same text that way, however small the sections.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "chapter/MarkupToTextByEngine.h"
#include "html/HtmlEngine.h"
#include "text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string markup = MarkupFromBytes(data, size);
    const std::u16string whole = MarkupToTextByEngine(markup);

    const std::string utf8 = Utf16ToUtf8(markup);
    if (utf8.starts_with("\xEF\xBB\xBF")) return 0;  // the engine drops it before it cuts
    const std::size_t sectionBytes = size == 0 ? 1 : 1 + data[size - 1] % 64;
    if (auto sectioned = RenderBodyTextInSections(utf8, sectionBytes); sectioned && *sectioned != whole)
        __builtin_trap();
    return 0;
}
