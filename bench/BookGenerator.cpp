/*
 * Builds synthetic EPUB books from a seed and writes them as zip archives. Small append helpers
 * draw characters, words and paragraph variants from a BenchRandom and add them to a growing
 * string, and the two chapter generators repeat them until the asked size is reached.
 * WriteGeneratedBook adds the package document, contents list, style sheet and pictures, taking
 * names, counts and reading order from shared helpers so that the parts agree. The output depends
 * on the sequence of random draws: adding, dropping or moving one changes the text that follows
 * it.
 */
#include "BookGenerator.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string_view>
#include <vector>

#include "support/EpubBuilder.h"

namespace {

// Frequent characters of Chinese fiction, three UTF-8 bytes each.
constexpr std::string_view kHanzi =
    "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多"
    "然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方期它头经"
    "长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其进此话常与活正感见明问力理尔点文几定本公特做外孩相西"
    "果走将月十实向声车全信重三机工物气每并别真打太新比才便夫再书部水像眼等体却加电主界门利海受听表德少克代员许"
    "先口由死安写性马光白或住难望教命花结乐色更拉东神记处让母父应直字场平报友关放至张认接告入笑内英军候民岁往何"
    "度山觉路带万男边风解叫任金快原吃妈变通师立象数四失满战远格士音轻目条呢病始达深完今提求清王化空业思切怎非找"
    "片罗钱紧吗语元喜曾离飞科言干流欢约各即指合反题必该论交终林请医晚制球决传画保读运及则房早院量苦火布品近坐产";

// Words are picked by index, so adding, removing or moving one changes the text that a given seed
// produces.
constexpr std::string_view kLatinWords[] = {
    "the",   "river", "night",  "sword",   "master", "quietly", "ancient", "mountain", "said",  "and",
    "of",    "city",  "gate",   "jade",    "wind",   "lantern", "her",     "his",      "took",  "a",
    "step",  "into",  "silver", "morning", "letter", "before",  "after",   "under",    "light", "stone",
    "young", "old",   "dragon", "temple",  "road",   "rain",    "smiled",  "answered", "long",  "way"};

void AppendHanzi(BenchRandom& random, std::string& out, std::size_t count) {
    // Every character takes exactly three bytes, so index * 3 always falls on a character
    // boundary: index 5 covers bytes 15 to 17. A character of another length in the table would
    // make the later picks cut characters apart.
    const std::size_t characters = kHanzi.size() / 3;
    for (std::size_t i = 0; i < count; ++i) out.append(kHanzi.substr(random.Below(characters) * 3, 3));
}

void AppendLatin(BenchRandom& random, std::string& out, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i) {
        // Spaces go between words only; the caller supplies whatever stands before and after the
        // run.
        if (i) out += ' ';
        out.append(kLatinWords[random.Below(std::size(kLatinWords))]);
    }
}

// A Chinese paragraph: sentences with full-width punctuation, quoted speech, an emphasis span
// and the odd entity.
void AppendChineseParagraph(BenchRandom& random, std::string& out) {
    out += random.Chance(70) ? "\n  <p class=\"indent\">" : "\n  <p>";
    std::size_t sentences = 1 + random.Below(5);
    for (std::size_t s = 0; s < sentences; ++s) {
        // The second chance is drawn only when the first fails, so speech takes 25% of sentences,
        // the emphasis form 0.75 * 15% = 11.25%, and plain sentences the remaining 63.75%.
        if (random.Chance(25)) {
            out += "&#8220;";
            AppendHanzi(random, out, 6 + random.Below(20));
            out += "！&#8221;";
        } else if (random.Chance(15)) {
            AppendHanzi(random, out, 3 + random.Below(8));
            out += "<span class=\"em\">";
            AppendHanzi(random, out, 2 + random.Below(5));
            out += "</span>";
            AppendHanzi(random, out, 3 + random.Below(8));
            out += "。";
        } else {
            AppendHanzi(random, out, 8 + random.Below(30));
            out += random.Chance(80) ? "。" : "，";
        }
        if (random.Chance(5)) out += "&nbsp;";
    }
    out += "</p>";
}

void AppendLatinParagraph(BenchRandom& random, std::string& out) {
    out += random.Chance(50) ? "\n  <p class=\"text\">" : "\n  <p>";
    std::size_t sentences = 1 + random.Below(4);
    for (std::size_t s = 0; s < sentences; ++s) {
        // The separator comes before each sentence but the first, so a paragraph neither starts
        // nor ends with a break.
        if (s) out += random.Chance(15) ? "<br/>" : " ";
        if (random.Chance(20)) {
            out += "<i>";
            AppendLatin(random, out, 2 + random.Below(4));
            out += "</i> ";
        }
        AppendLatin(random, out, 6 + random.Below(14));
        if (random.Chance(10)) out += " &amp; ";
        if (random.Chance(10)) out += " &#x2014; ";
        out += '.';
    }
    out += "</p>";
}

void AppendPicture(BenchRandom& random, std::string& out, int images) {
    char name[32];
    // images must be above zero, since Below divides by it; GenerateChapterMarkup checks this
    // first. Adding 1 gives numbers from 1 to images, and the pattern has to match ImageName or
    // the link would point at no picture in the archive.
    std::snprintf(name, sizeof name, "image%04zu.jpg", random.Below(static_cast<std::size_t>(images)) + 1);
    out += "\n  <div class=\"illus\"><img src=\"../Images/";
    out += name;
    out += "\" alt=\"插图\"/></div>";
}

void AppendScript(BenchRandom& random, std::string& out) {
    // The CDATA section lets an XML parser accept the tags inside the script string, and the
    // leading slashes hide its marks from JavaScript.
    out += "\n  <script type=\"text/javascript\">//<![CDATA[\n  var page = ";
    out += std::to_string(random.Below(1000));
    out += ";\n  document.write('<p class=\"note\">";
    AppendHanzi(random, out, 6);
    out += "</p>');\n  //]]></script>";
}

// Manifest, contents list and archive entries all take the file name from here, so the pattern can
// change in one place. Numbers below 100,000 give names of equal length.
std::string ChapterName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "chapter%05d.xhtml", number);
    return name;
}

std::string ImageName(int number) {
    char name[32];
    // Four digits are a minimum, not a limit: 7 gives image0007.jpg and 12345 gives
    // image12345.jpg.
    std::snprintf(name, sizeof name, "image%04d.jpg", number);
    return name;
}

// An explicit count wins, even for prose, whose chapters then do not show the pictures. Otherwise
// prose gets none and a mixed book one per ten chapters but at least one: 400 chapters give 40,
// and 5 chapters give 1 instead of 5 / 10 = 0.
int ImageCount(const BookShape& shape) {
    if (shape.images >= 0) return shape.images;
    return shape.prose ? 0 : std::max(1, shape.chapters / 10);
}

// The reading order: chapter numbers from 1, shuffled against the manifest when asked.
std::vector<int> SpineOrder(const BookShape& shape) {
    std::vector<int> order(static_cast<std::size_t>(shape.chapters));
    std::iota(order.begin(), order.end(), 1);
    if (shape.shuffledSpine) {
        // A separate generator leaves the draws for the chapter text untouched, so a shuffled book
        // has the same chapters as an unshuffled one. It starts afresh on each call, which gives
        // the spine and the contents list the same order.
        BenchRandom random(shape.seed ^ 0x5eed5eedULL);
        // Fisher-Yates from the end: position i - 1 is swapped with one of the positions 0 to i -
        // 1. With fewer than two chapters nothing is drawn.
        for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.Below(i)]);
    }
    return order;
}

std::string NavigationXml(const BookShape& shape) {
    std::string ncx =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
        "  <head><meta name=\"dtb:uid\" content=\"urn:uuid:bench\"/><meta name=\"dtb:depth\" content=\"1\"/></head>\n"
        "  <docTitle><text>长夜行 A Long Night's Road</text></docTitle>\n"
        "  <docAuthor><text>测试作者</text></docAuthor>\n  <navMap>\n";
    int play = 0;
    for (int number : SpineOrder(shape)) {
        // playOrder counts the reading position, while id and file name follow the chapter number:
        // for the order 3, 1, 2 the first entry is nav3 with playOrder 1.
        ++play;
        ncx += "    <navPoint id=\"nav" + std::to_string(number) + "\" playOrder=\"" + std::to_string(play) +
               "\"><navLabel><text>第" + std::to_string(number) + "章</text></navLabel><content src=\"Text/" +
               ChapterName(number) + "\"/></navPoint>\n";
    }
    return ncx + "  </navMap>\n</ncx>\n";
}

// The selectors match class names that the generated markup uses.
constexpr std::string_view kStyleSheet =
    "body { margin: 0 5%; line-height: 1.6; }\np.indent { text-indent: 2em; }\n"
    "h2.chapter { text-align: center; font-size: 1.4em; }\n.em { font-weight: bold; }\n"
    "div.illus { text-align: center; }\nimg { max-width: 100%; }\n";

// Pictures are incompressible and stored, as JPEG data is.
std::string PictureBytes(BenchRandom& random, std::size_t size) {
    // The four leading bytes count towards size and the two closing ones do not, so the result has
    // size + 2 bytes for any size of four or more.
    std::string bytes = "\xFF\xD8\xFF\xE0";
    while (bytes.size() < size) bytes += static_cast<char>(random.Next() & 0xFF);
    return bytes + "\xFF\xD9";
}

}  // namespace

std::uint64_t BenchRandom::Next() {
    // The state moves on by a fixed step and the mixing works on a copy, so the output never feeds
    // back into it. Unsigned arithmetic wraps at 64 bits by definition, which the sequence relies
    // on. Changing a constant or a shift changes every generated book.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

namespace {

// The chapter's head and heading; withStyle adds a style element to the head.
std::string ChapterOpening(BenchRandom& random, int number, bool withStyle) {
    // The title is drawn once and used in both the head and the heading, so the two agree.
    std::string title = "第" + std::to_string(number) + "章 ";
    AppendHanzi(random, title, 4 + random.Below(6));
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n  <title>" +
           title + "</title>\n  <link href=\"../Styles/style.css\" rel=\"stylesheet\" type=\"text/css\"/>\n" +
           (withStyle ? "  <style type=\"text/css\">\n    p.first { text-indent: 0; }\n  </style>\n" : "") +
           "</head>\n\n<body>\n  <h2 class=\"chapter\" id=\"c" + std::to_string(number) + "\">" + title + "</h2>";
}

}  // namespace

std::string GenerateChapterMarkup(BenchRandom& random, int number, std::size_t bytes, int images) {
    std::string out = ChapterOpening(random, number, true);
    // The spare room is for the last paragraph, which may run past bytes, and for the script and
    // closing tags.
    out.reserve(bytes + 4096);
    // Drawn before the body but written after it, so the script comes on top of the asked size.
    bool scripted = random.Chance(25);
    while (out.size() < bytes) {
        // Shares are 65% Chinese paragraphs, 25% Latin, 5% sub-headings, 3% pictures and 2%
        // separators. Without pictures their share falls to the separators, which then make up 5%.
        std::size_t kind = random.Below(100);
        if (kind < 65) AppendChineseParagraph(random, out);
        else if (kind < 90) AppendLatinParagraph(random, out);
        else if (kind < 95) {
            out += "\n  <h3 class=\"sub\">";
            AppendHanzi(random, out, 4 + random.Below(6));
            out += "</h3>";
        } else if (kind < 98 && images > 0) {
            AppendPicture(random, out, images);
        } else {
            out += "\n  <p class=\"sep\">* * *</p>";
        }
    }
    if (scripted) AppendScript(random, out);
    return out + "\n</body>\n</html>\n";
}

std::string GenerateProseChapterMarkup(BenchRandom& random, int number, std::size_t bytes) {
    // No style element and no draw for a script, so the same seed gives a different text here than
    // in GenerateChapterMarkup.
    std::string out = ChapterOpening(random, number, false);
    out.reserve(bytes + 4096);
    while (out.size() < bytes) {
        if (random.Below(100) < 65) AppendChineseParagraph(random, out);
        else AppendLatinParagraph(random, out);
    }
    return out + "\n</body>\n</html>\n";
}

std::string GeneratePackageDocument(const BookShape& shape) {
    std::string opf =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookId\" version=\"2.0\">\n"
        "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
        "    <dc:identifier id=\"BookId\" opf:scheme=\"UUID\">urn:uuid:bench-" +
        std::to_string(shape.seed) +
        "</dc:identifier>\n    <dc:title>长夜行 A Long Night's Road</dc:title>\n"
        "    <dc:creator opf:role=\"aut\">测试作者</dc:creator>\n    <dc:publisher>Plainleaf Bench</dc:publisher>\n"
        "    <dc:description>一本为测量而生成的书 &amp; a book made for measurements.</dc:description>\n"
        "    <dc:language>zh</dc:language>\n  </metadata>\n  <manifest>\n"
        "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
        "    <item id=\"style\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n";
    // The manifest runs in chapter order whatever the spine does. Its ids, c1, c2 and so on, are
    // what the spine entries refer to.
    for (int number = 1; number <= shape.chapters; ++number)
        opf += "    <item id=\"c" + std::to_string(number) + "\" href=\"Text/" + ChapterName(number) +
               "\" media-type=\"application/xhtml+xml\"/>\n";
    // Uses the same count as WriteGeneratedBook, so each listed picture has its file in the
    // archive.
    for (int number = 1; number <= ImageCount(shape); ++number)
        opf += "    <item id=\"img" + std::to_string(number) + "\" href=\"Images/" + ImageName(number) +
               "\" media-type=\"image/jpeg\"/>\n";
    opf += "  </manifest>\n  <spine toc=\"ncx\">\n";
    for (int number : SpineOrder(shape)) opf += "    <itemref idref=\"c" + std::to_string(number) + "\"/>\n";
    return opf + "  </spine>\n</package>\n";
}

bool WriteGeneratedBook(const std::string& path, const BookShape& shape) {
    ZipWriter zip(path);
    // The EPUB container format wants this entry first and uncompressed, so that a reader can
    // recognise the file by its leading bytes. Nothing may be added before it.
    zip.Add({"mimetype", "application/epub+zip", 0});
    zip.Add({"META-INF/container.xml", ContainerXml()});
    zip.Add({"OEBPS/content.opf", GeneratePackageDocument(shape)});
    zip.Add({"OEBPS/toc.ncx", NavigationXml(shape)});
    zip.Add({"OEBPS/Styles/style.css", std::string(kStyleSheet)});
    const int images = ImageCount(shape);
    // One generator serves the chapters and then the pictures, so a chapter's text depends on the
    // chapters before it, and the pictures depend on them all.
    BenchRandom random(shape.seed);
    for (int number = 1; number <= shape.chapters; ++number)
        zip.Add({"OEBPS/Text/" + ChapterName(number),
                 shape.prose ? GenerateProseChapterMarkup(random, number, shape.chapterBytes)
                             : GenerateChapterMarkup(random, number, shape.chapterBytes, images)});
    // Sizes asked for run from 20 KB to just under 60 KB.
    for (int number = 1; number <= images; ++number)
        zip.Add({"OEBPS/Images/" + ImageName(number), PictureBytes(random, 20 * 1024 + random.Below(40 * 1024)), 0});
    return zip.Close();
}
