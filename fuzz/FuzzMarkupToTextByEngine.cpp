// The accuracy-first engine on any markup: an XML tree when the page is well-formed, the HTML
// parser otherwise, then the rendered text. Also: the nesting estimate that guards the HTML
// parser never says less than the depth the parser builds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "chapter/MarkupToTextByEngine.h"
#include "html/HtmlNesting.h"
#include "html/HtmlTree.h"
#include "support/GumboDepth.h"
#include "text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string markup = MarkupFromBytes(data, size);
    MarkupToTextByEngine(markup);
    std::string utf8 = Utf16ToUtf8(markup);
    // Only pages the engine would parse: deeper ones are refused before the parser sees them.
    std::size_t estimated = EstimateHtmlNestingDepth(utf8, kMaxHtmlNestingDepth);
    if (estimated <= kMaxHtmlNestingDepth) {
        std::size_t parsed = GumboTreeDepth(utf8);
        if (parsed > estimated + kUncountedHtmlDepth) {
            std::fprintf(stderr, "nesting estimated %zu, parsed %zu\n", estimated, parsed);
            std::abort();
        }
    }
    return 0;
}
