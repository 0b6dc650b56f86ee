// Writes the fuzz targets' seed corpora, one folder per target below the folder given, from the
// same kinds of fixtures the tests use: markup the scanner's rules name, the package files a book
// carries, chapters in every encoding the decoding tells apart, and books made with the tests'
// own archive writer.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestFiles.h"

using namespace std::string_literals;

namespace {

// The order fixes the file names, since WriteAll numbers by position: the first entry becomes
// seed-001 in both markup folders. An entry that holds NUL bytes needs the s suffix, because a
// plain literal converted to std::string stops at its first NUL; the UTF-16 entry would shrink to
// its byte-order mark and "<".
const std::vector<std::string> kMarkup = {
    "<p>Hello</p>",
    "<p>    Hello</p>\n<p> one space",
    "a<br>b<BR>c<br/>d<br />e",
    "<p class='x'>Text</p>\n<p>More</p>",
    "x &amp; y &nbsp;&#20013;&#x4E2D;&#123456; a & b; Tom & Jerry; end x&",
    "\nfirst\r\nsecond\nthird\rfourth",
    "<head><title>T</title><style>p{a:b}</style></head><body>B</body>",
    "<Style>a</STYLE>b<styles>c</style>d<style>no end",
    "<script>document.write('<p>Hi</p>');</script>after",
    "<script>document.write('a');document.writeln(\"b\"); var s = 'lit';</script>c<script>x.write('abc",
    "a < b > c <a<b>c>d x<<b>y x<",
    "<!-- c > d -->e<![CDATA[a>b]]>",
    "\xE4\xB8\xAD\xE6\x96\x87<p>\xE6\xAE\xB5\xE8\x90\xBD",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
    "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>t</title></head><body>\n<h1>Chapter</h1>\n"
    "<div><p>One<br/>two</p><ul><li>a</li><li>b</li></ul><table><tr><td>x</td><td>y</td></tr></table>"
    "<pre>  kept\n  lines</pre><ruby>\xE6\xBC\xA2<rt>kan</rt></ruby><aside epub:type=\"footnote\">n</aside>"
    "<img alt=\"pic\" src=\"a.png\"/><svg xmlns=\"http://www.w3.org/2000/svg\"><text>s</text></svg></div>"
    "</body></html>",
    "<html><body><p>unclosed<div>html <b>soup</i> &copy; &notanentity;</body>",
    "<body style=\"white-space:pre\"><p hidden>gone</p><span style=\"display:none\">x</span>"
    "<blockquote>q</blockquote><h2>h</h2><hr/><p>&#x1F600;</p></body>",
    "\xFF\xFE<\0p\0>\0\x2D\x4E\0\xD8<\0/\0p\0>\0"s,  // UTF-16LE with a lone surrogate
    // A page that can be cut into sections, with boxes that carry over a cut and some that may not.
    "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>.u{text-transform:"
    "uppercase}.c{display:table-cell}.f{float:left}</style></head><body><div class=\"u\"><p>a <b>b</b> c</p>"
    "<p class=\"f\">f</p> <i>i</i>\n<pre>x\n <b>y</b></pre></div><span class=\"c\">1</span><span class=\"c\">2"
    "</span><div style=\"display:contents\"><p>\xE2\x80\x8B\nz</p><br/>w</div></body></html>",
};

// The first two entries are also used by index in main, which appends a walk to each: the
// container must stay at 0 and the package at 1, so new entries belong further down. The list also
// holds input that is no well-formed XML, such as the crossed tags of the last entry.
const std::vector<std::string> kXml = {
    "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>",
    "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\"><metadata "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T &amp; &#x4E2D; &nbsp;</dc:title><dc:creator>A"
    "</dc:creator><dc:description><![CDATA[<b>d</b>]]> more</dc:description></metadata><manifest><item id=\"ncx\" "
    "href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/><item id=\"c1\" href=\"c1.xhtml\"/></manifest>"
    "<spine toc=\"ncx\"><itemref idref=\"c1\"/></spine></package>",
    "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><docTitle><text>T</text>"
    "</docTitle><docAuthor><text>A</text></docAuthor><navMap><navPoint id=\"n1\"><navLabel><text>One</text>"
    "</navLabel><content src=\"c1.xhtml\"/><navPoint id=\"n2\"><navLabel><text>Sub</text></navLabel></navPoint>"
    "</navPoint></navMap></ncx>",
    "<?xml version='1.0'?><!DOCTYPE a><!-- c --><a>&nbsp;&undeclared;<?pi x?>\r\n  <b x='&lt;&#65;'/></a>",
    "<r><a>1</a><b>2</b><a>3</a><c><a>deep</a></c></r>",
    "\xEF\xBB\xBF<r><t>\xE4\xB8\xAD</t></r>",
    "\xFF\xFE<\0r\0>\0<\0t\0>\0\x2D\x4E<\0/\0t\0>\0<\0/\0r\0>\0"s,
    "\xFE\xFF\0<\0r\0>\0<\0t\0>\x4E\x2D\0<\0/\0t\0>\0<\0/\0r\0>"s,
    "<?xml version=\"1.0\" encoding=\"GBK\"?><r><t>\xD6\xD0</t></r>",
    "<html><head><meta charset=\"gb2312\"/></head><t>\xD6\xD0</t></html>",
    "<a><b></a></b>",
};

// Some literals are split after the byte-order mark because a hex escape takes in every hex digit
// that follows: "\xFEa" would be read as one escape, not as FE and the letter a. Every entry has
// the s suffix, so NUL bytes count and the empty chapter is a seed too. Two entries are cut short
// on purpose: UTF-16 with an odd number of bytes, and UTF-8 that ends inside a character.
const std::vector<std::string> kChapters = {
    ""s,
    "\xFF\xFE"
    "a\0b\0"s,
    "\xFE\xFF\0a\0b"s,
    "\xFF\xFE"
    "a\0b"s,
    "\xEF\xBB\xBF"
    "abc"s,
    "\xE4\xB8\xAD\xE6\x96\x87"s,
    "plain ascii"s,
    "\xD6\xD0\xCE\xC4"s,
    "ab\xE4\xB8"s,
    "%PDF\xE4\xB8\xAD"s,
    "\xFF\xFE\0\0"s,
    "\0\0\xFE\xFF"s,
    "<?xml version=\"1.0\" encoding=\"GBK\"?><p>\xD6\xD0\xCE\xC4</p>"s,
    "<?xml version=\"1.0\" encoding=\"utf-16\"?><p>x</p>"s,
    "<meta charset=\"big5\"><p>\xA4\xA4\xA4\xE5</p>"s,
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\"><p>\x93\xFA\x96\x7B</p>"s,
    "\xE4\xB8\xAD\0\xE6\x96\x87"s,
    "\xFF\xFE"
    "a\0\0\0b\0"s,
};

// n becomes at least three digits, so 7 gives folder/seed-007. The slash is part of the formatted
// name, so folder comes without one. Writing the same number twice in a folder names the same
// file.
bool Write(const std::string& folder, int n, const std::string& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed-%03d", n);
    WriteBytes(folder + name, bytes);
    return true;
}

// Numbers run from 1, so entry k of a list is seed k + 1. An entry inserted in the middle shifts
// the names of all that follow it.
void WriteAll(const std::string& folder, const std::vector<std::string>& seeds) {
    int n = 0;
    for (const std::string& s : seeds) Write(folder, ++n, s);
}

// Books shaped like the tests' fixtures: simple ones, stored members, folder members, backslash
// and non-ASCII names, unsafe names, several chapters.
void WriteBooks(const std::string& folder) {
    // One member list per book; the position in this vector decides the seed number, as in
    // WriteAll.
    std::vector<std::vector<ZipMember>> books;
    books.push_back(SimpleEpub({{"c1.xhtml", "<p>Hello</p>"}}));
    // Two chapters in a subfolder and a full set of metadata, where the first book has one chapter
    // and passes no metadata.
    books.push_back(SimpleEpub({{"Text/c1.xhtml", "<p>One</p><br/>x &amp; y"}, {"Text/c2.xhtml", "<h1>Two</h1>"}},
                               "<dc:title>T</dc:title><dc:creator>A</dc:creator><dc:publisher>P</dc:publisher>"
                               "<dc:description>D</dc:description>"));
    // Changing the method on the finished member list affects every member of the book, the
    // package files included, not just the chapter.
    auto stored = SimpleEpub({{"c1.xhtml", "<p>stored</p>"}});
    for (ZipMember& m : stored) m.method = 0;
    books.push_back(stored);
    // This one book gathers the awkward member names, added after the ordinary members so that the
    // book around them stays complete.
    auto odd = SimpleEpub({{"\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0.xhtml", "<p>\xE4\xB8\xAD</p>"}});
    // A folder member: the name ends in a slash and there is no content.
    odd.push_back({"META-INF/", "", 0, 0x41ED0010});
    odd.push_back({"OEBPS\\Text\\back.xhtml", "back"});
    // The name climbs out of whatever folder the book is unpacked into. CheckNothingLeftBehind in
    // FuzzSupport.h is there to abort on a member written outside the work folder.
    odd.push_back({"../evil.txt", "evil"});
    odd.push_back({"OEBPS/readonly.txt", "ro", 8, 0x00000021});
    // These name bytes are GBK and not valid UTF-8, unlike the chapter name at the top of this
    // book, so a reader cannot take all names of the archive in one encoding.
    odd.push_back({"OEBPS/\xB5\xDA\xC8\xFD.xhtml", "gbk name"});
    books.push_back(odd);
    auto noNcx = SimpleEpub({{"c1.xhtml", "<p>x</p>"}});
    // Drops whatever member SimpleEpub puts last. The book lacks its ncx only as long as that
    // order holds, so a change to the fixture's member order changes what this seed covers.
    noNcx.pop_back();
    books.push_back(noNcx);
    // The folder must exist before the first archive is written. A folder that is already there is
    // no error; one that cannot be made throws and ends the run.
    std::filesystem::create_directories(folder);
    int n = 0;
    for (const auto& members : books) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed-%03d", ++n);
        WriteZip(folder + name, members);
    }
}

}  // namespace

// Fills one subfolder per target. The folder names have to match what the fuzz runs are pointed
// at, and the lists for markup and books are each written twice because two targets take the same
// kind of input.
int main(int argc, char** argv) {
    // Exactly one argument is accepted; otherwise nothing is written and the exit status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    WriteAll(root + "/markup_fast", kMarkup);
    WriteAll(root + "/markup_engine", kMarkup);
    WriteAll(root + "/xml_cursor", kXml);
    // Two documents with a walk of their own after the marker that FuzzXmlCursor looks for:
    // (operation, name index) pairs that go down to the rootfile and the manifest items and back.
    const char kWalk[] =
        "\0\1\1\0\0\2\1\0\5\3\4\0\2\0\2\0\3\0\0\5\1\0\2\0\0\12\1\0\0\13\5\14\5\15\2\0"
        "\0\13\4\0\6\0\0\4";  // octal name indices: 012 manifest, 013 item, 014 id, 015 href
    // The walk is full of NUL bytes, so its length is given explicitly; the 1 taken off is the
    // terminator that the literal adds. Step reads the pairs: \0\1 finds kNames[1], rootfiles,
    // \1\0 enters it, and \5\3 reads the attribute kNames[3], full-path. Reordering kNames or the
    // cases of Step therefore changes what this walk does.
    const std::string walk(kWalk, sizeof kWalk - 1);
    // Numbers 100 and 101 stay clear of those WriteAll has just given to the entries of kXml in
    // the same folder. The marker text must equal kWalkMarker in FuzzXmlCursor.cpp, or the walk
    // would be taken as part of the document.
    Write(root + "/xml_cursor", 100, kXml[0] + "#XMLCURSOR-WALK#" + walk);
    Write(root + "/xml_cursor", 101, kXml[1] + "#XMLCURSOR-WALK#" + walk);
    WriteAll(root + "/chapter_decoding", kChapters);
    WriteBooks(root + "/archive");
    WriteBooks(root + "/chapter_walk");
    return 0;
}
