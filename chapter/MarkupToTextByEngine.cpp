/*
 * Passes markup straight to the HTML engine; an empty result makes MarkupToText use the scanner.
 */
#include "chapter/MarkupToTextByEngine.h"

#include "html/HtmlEngine.h"

std::u16string MarkupToTextByEngine(std::u16string_view markup) { return RenderBodyText(markup); }
