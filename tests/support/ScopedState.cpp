#include "support/ScopedState.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <stdexcept>

#include "text/Utf.h"

#ifdef _WIN32
// Windows keeps no handle on the current folder: its path is kept, and set again.
ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder) {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    folder_.resize(size);
    const DWORD length = size ? GetCurrentDirectoryW(size, folder_.data()) : 0;
    if (length == 0 || length >= size) throw std::runtime_error("cannot keep the current folder");
    folder_.resize(length);
    const std::u16string wide = Utf8ToUtf16(folder);
    if (!folder.empty() && !SetCurrentDirectoryW(std::wstring(wide.begin(), wide.end()).c_str()))
        throw std::runtime_error("cannot enter " + folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    if (!SetCurrentDirectoryW(folder_.c_str())) std::abort();  // every later test would run in the wrong place
}
#else
ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder)
    : fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error("cannot keep the current folder");
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        close(fd_);
        throw std::runtime_error("cannot enter " + folder);
    }
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    if (fchdir(fd_) != 0) std::abort();  // every later test would run in the wrong place
    close(fd_);
}
#endif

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
