// The nesting estimate guards the HTML parser against pages nested too deeply for it, so it must
// never say less than the depth the parser really builds, but for the few levels it supplies itself.

#include "html/HtmlNesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "epub/ChapterPath.h"
#include "epub/PackageDocument.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "chapter/ReadChapterText.h"
#include "xml/XmlCursor.h"
#include "support/GumboDepth.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += piece;
    return out;
}

// Passed as the estimate's limit; far above the few hundred tags that a case in the table writes.
constexpr std::size_t kNoLimit = 1u << 20;

// The check is one-sided: an estimate that is too high passes, one that is too low fails.
// kUncountedHtmlDepth allows for elements the parser adds without a tag in the text, as for the
// page that is just "text only", which still gets html, head and body.
void ExpectNoUnderestimate(const std::string& html, const std::string& what) {
    std::size_t parsed = GumboTreeDepth(html), estimated = EstimateHtmlNestingDepth(html, kNoLimit);
    EXPECT_GE(estimated + kUncountedHtmlDepth, parsed) << what << ": estimated " << estimated << ", parsed " << parsed;
}

TEST(HtmlNesting, NeverSaysLessThanTheParserBuilds) {
    // The cases aim at places where counting start tags could go wrong. An end tag opener followed
    // by a space begins a bogus comment that runs to the next closing bracket, so the style tag
    // there is swallowed and the 100 divs behind it do nest; taking it for raw text would hide
    // them. In the misnested formatting, each new p closes the one before, and the parser then
    // reopens the b, i and u that closed with it, which adds depth without new tags.
    const std::pair<const char*, std::string> cases[] = {
        {"plain nesting", Repeat("<div>", 300)},
        {"closed again", Repeat("<div>", 50) + Repeat("</div>", 50) + Repeat("<span>", 40)},
        {"a whole page", "<!DOCTYPE html><html><head><title>t</title></head><body><p>x</p></body></html>"},
        {"implied html, head and body", "text only"},
        {"misnested formatting reopened", Repeat("<b><i><u><p>", 60)},
        {"formatting left open across blocks", Repeat("<b>x<div>", 80)},
        {"the same formatting element many times", Repeat("<b class=x>", 100) + Repeat("<p>", 20)},
        {"formatting with different attributes", "<i a=1><i a=2><i a=3><i a=4>" + Repeat("<div>", 10)},
        {"p closed by blocks", Repeat("<p><div>", 100)},
        {"list items closing each other", Repeat("<ul><li>", 100) + Repeat("<li><li>", 50)},
        {"definition lists", Repeat("<dl><dt><dd>", 100)},
        {"tables with implied parts", Repeat("<table><tr><td>", 60)},
        {"tables with captions and cells", Repeat("<table><caption><table><tbody><tr><th>", 30)},
        {"stray end tags", Repeat("<div></span></p></td>", 100)},
        {"end tag without a name hiding a raw-text start tag", "</ <style>" + Repeat("<div>", 100)},
        {"end tag without a name hiding tags", Repeat("</ <div>x", 50) + "</>" + Repeat("<p><b>", 30)},
        {"stray end tags making elements", Repeat("<section></p></br>", 100) + "</p></br></p>"},
        {"end tag of a formatting element out of order", Repeat("<b><div></b>", 80)},
        {"anchor inside anchor", Repeat("<a href=x><div>", 80)},
        {"nobr", Repeat("<nobr><div>", 80)},
        {"select and options", Repeat("<select><option><optgroup>", 40) + Repeat("<div>", 20)},
        {"raw text hides tags", "<script>" + Repeat("<div>", 100) + "</script>" + Repeat("<p>", 5)},
        {"template contents", Repeat("<template><div>", 60)},
        {"svg and math", Repeat("<svg><g><foreignObject><div>", 30) + Repeat("<math><mi><b>", 30)},
        {"self-closing in foreign content", "<svg>" + Repeat("<g/>", 50) + Repeat("<g>", 50) + "</svg>"},
        {"comments and declarations", Repeat("<!-- <div> --><div><?x <p>?>", 60)},
        {"headings closing headings", Repeat("<h1><h2><div>", 60)},
        {"buttons and forms", Repeat("<form><button><div>", 60)},
        {"frameset", "<frameset>" + Repeat("<frameset><frame>", 40)},
        {"upper-case tags", Repeat("<DIV><B>", 80)},
        {"attributes with angle brackets", Repeat("<div title='a>b'><span data-x=\"<p>\">", 60)},
    };
    for (const auto& [what, html] : cases) ExpectNoUnderestimate(html, what);
}

// Every XHTML chapter of every corpus book, read as HTML.
TEST(HtmlNesting, NeverSaysLessThanTheParserBuildsForTheCorpusChapters) {
    ScratchWorkRoot temp;
    int chapters = 0;
    for (const auto& entry : fs::directory_iterator(PLAINLEAF_CORPUS_DIR)) {
        if (entry.path().extension() != ".epub") continue;
        EpubBook book(U16(entry.path().string()));
        // Stops at the first book that cannot be prepared instead of passing over it. The order
        // matters: ReadPackageDocument takes the package path from the book and fills the manifest
        // walked below.
        ASSERT_TRUE(PrepareBook(book)) << entry.path();
        XmlCursor cursor;
        ReadPackageDocument(book, cursor);
        for (const ManifestItem& item : book.manifest) {
            std::u16string path = ResolveChapterPath(book, item.href);
            // An empty path means the href leads to no file in the book. The suffix html also
            // admits xhtml; images, style sheets and the like drop out here.
            if (path.empty() || !(U8(path).ends_with("html") || U8(path).ends_with("htm"))) continue;
            ExpectNoUnderestimate(U8(ReadChapterText(path)), U8(path));
            ++chapters;
        }
    }
    // Without this, a corpus folder with no books or no matching chapters would pass.
    EXPECT_GT(chapters, 0);
}

}  // namespace
