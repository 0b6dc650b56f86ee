#include "support/TestFiles.h"

#include <minizip/zip.h>
#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text/Utf.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("plainleaf-test-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(candidate)) path_ = candidate.generic_string();
    }
    if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
    std::string pattern = (fs::temp_directory_path() / "plainleaf-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Read-only files and folders made by the tests must not keep the folder alive.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::u16string TempFolder::wpath() const { return U16(path_); }

void WriteBytes(const std::string& path, std::string_view bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::u16string U16(std::string_view utf8) { return Utf8ToUtf16(utf8); }
std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

void WriteZip(const std::string& path, const std::vector<ZipMember>& members) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("zipOpen failed");
    for (const ZipMember& m : members) {
        zip_fileinfo info{};
        info.dosDate = 0x5A8C6000;  // 2025-04-12 12:00
        info.external_fa = m.externalAttributes;
        uLong versionMadeBy = (m.externalAttributes >> 16) ? (3u << 8) | 20 : 20;
        int rc = zipOpenNewFileInZip4_64(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, m.method,
                                         m.method ? 6 : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                         0, versionMadeBy, m.utf8Flag ? (1 << 11) : 0, 0);
        if (rc != ZIP_OK) throw std::runtime_error("zipOpenNewFile failed");
        zipWriteInFileInZip(zip, m.data.data(), static_cast<unsigned>(m.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

std::vector<ZipMember> SimpleEpub(const std::vector<std::pair<std::string, std::string>>& chapters,
                                  std::string_view metadata) {
    std::string manifest, spine, navPoints;
    int n = 0;
    std::vector<ZipMember> members;
    members.push_back({"mimetype", "application/epub+zip", 0});
    members.push_back({"META-INF/container.xml",
                       "<?xml version=\"1.0\"?><container version=\"1.0\" "
                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
                       "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
                       "</container>"});
    for (const auto& [file, body] : chapters) {
        std::string id = "c" + std::to_string(++n);
        manifest += "<item id=\"" + id + "\" href=\"" + file + "\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        navPoints += "<navPoint id=\"n" + id + "\"><navLabel><text>Chapter " + std::to_string(n) +
                     "</text></navLabel><content src=\"" + file + "\"/></navPoint>";
        members.push_back({"OEBPS/" + file,
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                           "<head><title>t</title></head><body>" + body + "</body></html>"});
    }
    members.push_back({"OEBPS/content.opf",
                       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
                       "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + std::string(metadata) +
                       "</metadata><manifest><item id=\"ncx\" href=\"toc.ncx\" "
                       "media-type=\"application/x-dtbncx+xml\"/>" + manifest + "</manifest><spine toc=\"ncx\">" +
                       spine + "</spine></package>"});
    members.push_back({"OEBPS/toc.ncx",
                       "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><docTitle><text>"
                       "T</text></docTitle><navMap>" + navPoints + "</navMap></ncx>"});
    return members;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    Set(name, value);
}

ScopedEnv::~ScopedEnv() { Set(name_.c_str(), had_ ? old_.c_str() : nullptr); }

void ScopedEnv::Set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");  // an empty value removes the variable
#else
    if (value) setenv(name, value, 1);
    else unsetenv(name);
#endif
}
