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
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
}
