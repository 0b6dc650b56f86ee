#pragma once
// Scratch folders, files and hand-made archives for the tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::u16string wpath() const;
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
std::u16string U16(std::string_view utf8);
std::string U8(std::u16string_view text);

struct ZipMember {
    std::string name;
    std::string data;
    int method = 8;                      // 0 stored, 8 deflated
    std::uint32_t externalAttributes = 0x81A40000;  // Unix 0644 regular file
    bool utf8Flag = false;
};

// Writes a ZIP archive with minizip; members in the given order.
void WriteZip(const std::string& path, const std::vector<ZipMember>& members);

// A minimal EPUB 2 book: container.xml naming OEBPS/content.opf, an NCX, and the chapters given
// as (file name below OEBPS, xhtml body text) pairs, in spine order.
std::vector<ZipMember> SimpleEpub(const std::vector<std::pair<std::string, std::string>>& chapters,
                                  std::string_view metadata = "<dc:title>T</dc:title>");

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void Set(const char* name, const char* value);
    std::string name_;
    std::string old_;
    bool had_;
};
