// XmlCursor on any bytes as a file, then a walk driven by the input. The input is the file; when
// it holds the marker below, the bytes after its last occurrence are the walk instead, one
// operation per byte pair (operation, name), so mutations can change the file and the walk apart.
// Without the marker a fixed walk tries every name of the dictionary at every level.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "xml/XmlCursor.h"
#include "text/Utf.h"

namespace {

constexpr std::string_view kWalkMarker = "#XMLCURSOR-WALK#";

// Element and attribute names of the documents the program reads, and a few that are not.
constexpr std::u16string_view kNames[] = {
    u"container",
    u"rootfiles",
    u"rootfile",
    u"full-path",
    u"package",
    u"metadata",
    u"dc:title",
    u"dc:creator",
    u"dc:publisher",
    u"dc:description",
    u"manifest",
    u"item",
    u"id",
    u"href",
    u"spine",
    u"itemref",
    u"idref",
    u"ncx",
    u"docTitle",
    u"docAuthor",
    u"navMap",
    u"navPoint",
    u"navLabel",
    u"text",
    u"content",
    u"src",
    u"html",
    u"body",
    u"p",
    u"",
    u"a:b",
    u"\u7B2C\u4E00\u7AE0",
};
constexpr std::u16string_view kNamespaces[] = {u"http://www.idpf.org/2007/opf", u"http://purl.org/dc/elements/1.1/",
                                               u""};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

const TempFolder& Scratch() {
    static TempFolder folder("plainleaf-fuzz");
    return folder;
}

void Consume(std::u16string text) {
    // Decoded text must survive the round trip the program gives it on the way out.
    volatile std::size_t size = Utf16ToUtf8(text).size();
    (void)size;
}

void Step(XmlCursor& cursor, std::uint8_t op, std::uint8_t nameIndex) {
    std::u16string_view name = kNames[nameIndex % kNameCount];
    switch (op % 8) {
        case 0: cursor.FindElement(name); break;
        case 1: cursor.EnterElement(); break;
        case 2: cursor.LeaveElement(); break;
        case 3: cursor.ResetPosition(); break;
        case 4: Consume(cursor.GetText()); break;
        case 5: Consume(cursor.GetAttribute(name)); break;
        case 6: cursor.FindElementInNamespace(name, kNamespaces[nameIndex % 3]); break;
        default: cursor.LoadFile(Utf8ToUtf16(Scratch() / "missing.xml")); break;  // a failed load leaves no position
    }
}

// Depth first through every element that a name of the dictionary finds, reading as it goes.
void FixedWalk(XmlCursor& cursor, int depth) {
    if (depth > 24) return;
    for (std::u16string_view name : kNames) {
        while (cursor.FindElement(name)) {
            Consume(cursor.GetText());
            if (!cursor.EnterElement()) return;
            for (std::u16string_view attribute : kNames) Consume(cursor.GetAttribute(attribute));
            FixedWalk(cursor, depth + 1);
            if (!cursor.LeaveElement()) return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* walk = nullptr;
    std::size_t walkSize = 0, fileSize = size;
    for (const void* hit = data; (hit = memmem(hit, size - (static_cast<const std::uint8_t*>(hit) - data),
                                               kWalkMarker.data(), kWalkMarker.size()));
         hit = static_cast<const std::uint8_t*>(hit) + 1) {
        fileSize = static_cast<const std::uint8_t*>(hit) - data;
        walk = data + fileSize + kWalkMarker.size();
        walkSize = size - fileSize - kWalkMarker.size();
    }
    std::string path = Scratch() / "document.xml";
    WriteFuzzFile(path, data, fileSize);

    XmlCursor cursor;
    cursor.LoadFile(Utf8ToUtf16(path));
    if (!walk) {
        FixedWalk(cursor, 0);
        return 0;
    }
    for (std::size_t i = 0; i + 1 < walkSize; i += 2) Step(cursor, walk[i], walk[i + 1]);
    return 0;
}
