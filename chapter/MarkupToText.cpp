#include "chapter/MarkupToText.h"

#include "chapter/MarkupToTextByEngine.h"

std::u16string MarkupToText(std::u16string_view markup, ConversionModeValue mode) {
    if (mode == SpeedFirst) return MarkupToTextFast(markup);
    // Whitespace-only engine text is still the engine's answer; only no text at all falls back.
    std::u16string text = MarkupToTextByEngine(markup);
    return text.empty() ? MarkupToTextFast(markup) : text;
}
