#pragma once
// What the fuzz targets share: a private scratch folder for the files they hand to the core, and
// the input bytes as markup.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A folder of this process's own below $TMPDIR (else /tmp), removed at exit.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Replaces the file at path with the bytes; aborts when it cannot (the fuzzer's own fault).
void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Bytes that open with FF FE are taken as UTF-16LE units (lone surrogates and all); any other
// bytes as UTF-8, malformed sequences becoming U+FFFD.
std::u16string MarkupFromBytes(const std::uint8_t* data, std::size_t size);
