#pragma once
// EPUB and ZIP files written on the spot, for the tests, the fuzz seeds and the benchmarks alike.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ZipMember {
    std::string name;
    std::string data;
    int method = 8;                                 // 0 stored, 8 deflated
    std::uint32_t externalAttributes = 0x81A40000;  // Unix 0644 regular file
    bool utf8Flag = false;
};

// A ZIP archive written member by member with minizip, so that a large book never has to be
// held whole. Every member carries the same fixed time: the same members give the same bytes.
class ZipWriter {
public:
    explicit ZipWriter(const std::string& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // False once anything could not be written; later members are then not tried.
    bool Add(const ZipMember& member);
    bool Close();

private:
    void* zip_;
    bool ok_;
};

// Writes a ZIP archive with the members in the given order; throws when it cannot.
void WriteZip(const std::string& path, const std::vector<ZipMember>& members);

// META-INF/container.xml naming one package document.
std::string ContainerXml(std::string_view fullPath = "OEBPS/content.opf");

// A minimal EPUB 2 book: container.xml naming OEBPS/content.opf, an NCX, and the chapters given
// as (file name below OEBPS, xhtml body text) pairs, in spine order.
std::vector<ZipMember> SimpleEpub(const std::vector<std::pair<std::string, std::string>>& chapters,
                                  std::string_view metadata = "<dc:title>T</dc:title>");
