/*
 * Writes ZIP archives through minizip and composes small EPUB books in memory. SimpleEpub returns
 * a book as a vector of members, which WriteZip feeds in order to a ZipWriter that puts each one
 * on disk. ok_ carries the first failure, from opening the archive onwards, through the later Add
 * calls to Close, whose result covers the whole run. A caller may therefore ignore what Add
 * returns, but must look at what Close returns.
 */
#include "support/EpubBuilder.h"

#include <minizip/zip.h>

#include <stdexcept>

// zip_ is declared before ok_ in the class, so it is already set when ok_ is worked out from it.
ZipWriter::ZipWriter(const std::string& path)
    : zip_(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)), ok_(zip_ != nullptr) {}

ZipWriter::~ZipWriter() {
    // Close sets zip_ to null, so this runs only for a writer that was never closed, and the
    // outcome is dropped.
    if (zip_) zipClose(static_cast<zipFile>(zip_), nullptr);
}

bool ZipWriter::Add(const ZipMember& m) {
    if (!ok_) return false;
    auto* zip = static_cast<zipFile>(zip_);
    zip_fileinfo info{};
    info.dosDate = 0x5A8C6000;  // 2025-04-12 12:00
    info.external_fa = m.externalAttributes;
    // The upper half of the attributes holds the Unix mode: the default 0x81A40000 gives 0x81A4,
    // octal 100644. The 3 in the high byte names Unix as the host, so that readers take those bits
    // as a mode.
    uLong versionMadeBy = (m.externalAttributes >> 16) ? (3u << 8) | 20 : 20;  // made on Unix when it has a mode
    // The chain stops at the first step that fails. The negative window bits ask for raw deflate
    // without a zlib header, as ZIP requires, and bit 11 of the flags marks the name as UTF-8.
    // Zip64 is off for the member and its size is narrowed to unsigned, so the data must stay
    // below 4 GiB.
    ok_ = zipOpenNewFileInZip4_64(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, m.method,
                                  m.method ? 6 : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                  versionMadeBy, m.utf8Flag ? (1 << 11) : 0, 0) == ZIP_OK &&
          zipWriteInFileInZip(zip, m.data.data(), static_cast<unsigned>(m.data.size())) == ZIP_OK &&
          zipCloseFileInZip(zip) == ZIP_OK;
    return ok_;
}

bool ZipWriter::Close() {
    bool closed = zip_ && zipClose(static_cast<zipFile>(zip_), nullptr) == ZIP_OK;
    // Cleared whether or not closing worked, so that the destructor does not close the handle
    // twice; a second Close returns false.
    zip_ = nullptr;
    return closed && ok_;
}

void WriteZip(const std::string& path, const std::vector<ZipMember>& members) {
    ZipWriter zip(path);
    for (const ZipMember& m : members) zip.Add(m);
    if (!zip.Close()) throw std::runtime_error("cannot write the archive " + path);
}

std::string ContainerXml(std::string_view fullPath) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
           "  <rootfiles>\n    <rootfile full-path=\"" +
           std::string(fullPath) + "\" media-type=\"application/oebps-package+xml\"/>\n  </rootfiles>\n</container>\n";
}

std::vector<ZipMember> SimpleEpub(const std::vector<std::pair<std::string, std::string>>& chapters,
                                  std::string_view metadata) {
    std::string manifest, spine, navPoints;
    int n = 0;
    std::vector<ZipMember> members;
    // EPUB wants this member first and uncompressed, hence its place ahead of the others and
    // method 0.
    members.push_back({"mimetype", "application/epub+zip", 0});
    members.push_back({"META-INF/container.xml", ContainerXml()});
    for (const auto& [file, body] : chapters) {
        // The first chapter gets the manifest id c1 and the navPoint id nc1. File names, bodies
        // and metadata are inserted without escaping, so an & or < in them becomes markup.
        std::string id = "c" + std::to_string(++n);
        manifest += "<item id=\"" + id + "\" href=\"" + file + "\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        navPoints += "<navPoint id=\"n" + id + "\"><navLabel><text>Chapter " + std::to_string(n) +
                     "</text></navLabel><content src=\"" + file + "\"/></navPoint>";
        // A chapter "a.xhtml" is stored as OEBPS/a.xhtml, while the manifest and the NCX say just
        // a.xhtml, since both resolve names from their own folder.
        members.push_back({"OEBPS/" + file,
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                           "<head><title>t</title></head><body>" +
                               body + "</body></html>"});
    }
    members.push_back({"OEBPS/content.opf",
                       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
                       "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
                           std::string(metadata) +
                           "</metadata><manifest><item id=\"ncx\" href=\"toc.ncx\" "
                           "media-type=\"application/x-dtbncx+xml\"/>" +
                           manifest + "</manifest><spine toc=\"ncx\">" + spine + "</spine></package>"});
    members.push_back({"OEBPS/toc.ncx",
                       "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><docTitle><text>"
                       "T</text></docTitle><navMap>" +
                           navPoints + "</navMap></ncx>"});
    return members;
}
