// Chapter decoding on any bytes as a file: the classification, then the decoding to UTF-16. The
// markup that the converters read (its own bytes when they are plain UTF-8) must be that text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "chapter/ReadChapterText.h"
#include "text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TempFolder scratch("plainleaf-fuzz");
    static const std::u16string path = Utf8ToUtf16(scratch / "chapter.xhtml");
    WriteFuzzFile(scratch / "chapter.xhtml", data, size);

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TextFileKind kind = ClassifyTextFile(path);
    // The file and the bytes already in memory must be judged alike.
    if (kind != ClassifyTextBytes(bytes)) __builtin_trap();
    std::u16string text = ReadChapterText(path);
    // A stray NUL must never cut a chapter short: none survives the decoding.
    if (text.find(u'\0') != std::u16string::npos) __builtin_trap();
    ChapterMarkup markup = ReadChapterMarkup(path);
    if ((markup.isUtf8 ? Utf8ToUtf16(markup.utf8) : markup.text) != text) __builtin_trap();
    return 0;
}
