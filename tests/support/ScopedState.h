#pragma once
// Guards for the process-wide state that tests change. Every test of plainleaf_tests runs in one
// process, so a failed assertion that returns early must still put the state back.

#include <string>

// Makes folder the current folder (when one is given) and goes back to the folder that was
// current before, even when that one was reached through a path that has since changed.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder = {});
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
#ifdef _WIN32
    std::wstring folder_;
#else
    int fd_;
#endif
};

// Sets an environment variable (nullptr: removes it) for the guard's lifetime and restores it.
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

// The locale the programs take their language from (and the ANSI code page, on Linux): LC_ALL
// set to name and LANGUAGE, which would come first, removed, for the guard's lifetime. A test
// that checks a text of either language sets it, whatever locale the machine runs in.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : language_("LANGUAGE", nullptr), all_("LC_ALL", name) {}

private:
    ScopedEnv language_;
    ScopedEnv all_;
};

inline constexpr char kChineseLocale[] = "zh_CN.UTF-8";
inline constexpr char kEnglishLocale[] = "en_US.UTF-8";
