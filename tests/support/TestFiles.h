#pragma once
// Scratch folders and files for the tests, and the books they write (support/EpubBuilder.h).

#include <string>
#include <string_view>
#include <vector>

#include "support/EpubBuilder.h"
#include "support/ScopedState.h"

// A fresh folder below the system's temporary folder ($TMPDIR, else /tmp), named prefix-XXXXXX,
// removed with everything in it at the end (read-only members too).
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "plainleaf-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::u16string wpath() const;
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// The EPUB books in folder, sorted; empty when the folder is missing or holds none, so that a
// test over the corpus can fail with a message saying where it looked instead of passing on nothing.
std::vector<std::string> BooksIn(const std::string& folder);

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
std::u16string U16(std::string_view utf8);
std::string U8(std::u16string_view text);

// A scratch folder that holds the work root while it lives: the folder itself, or the subfolder
// below it when one is named (made by the program when it needs it), stands for XDG_CACHE_HOME
// (on Windows for %LOCALAPPDATA%).
class ScratchWorkRoot : public TempFolder {
public:
    explicit ScratchWorkRoot(std::string_view below = {});
    std::string root() const { return root_; }
    // The work root below it ("plainleaf"; on Windows "Plainleaf\\work"), or a path inside that.
    std::string WorkRoot(std::string_view rel = {}) const;

private:
    std::string root_;
    ScopedEnv cache_;
};
