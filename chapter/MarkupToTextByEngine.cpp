#include "chapter/MarkupToTextByEngine.h"

#include "platform/HtmlEngine.h"

std::u16string MarkupToTextByEngine(std::u16string_view markup) { return RenderBodyText(markup); }
