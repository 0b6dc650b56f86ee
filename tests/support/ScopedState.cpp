#include "support/ScopedState.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder) : fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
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
