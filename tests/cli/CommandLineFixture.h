#pragma once
// What the command line's tests share: a Chinese locale (the command line's own language, which
// the plainleaf-cli processes that the tests start inherit), a scratch work root, plainleaf-cli's
// logic run in this process with what it says collected, and books of one chapter.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "support/ScopedState.h"
#include "support/TestFiles.h"

// ASCII text as a text file in the system's format holds it: UTF-16LE.
inline std::string Utf16Le(std::string_view ascii) {
    std::string bytes;
    for (char c : ascii) bytes += {c, '\0'};
    return bytes;
}

inline bool Holds(const std::string& file, std::string_view ascii) {
    return Exists(file) && ReadBytes(file).find(Utf16Le(ascii)) != std::string::npos;
}

class CommandLineFixture : public ::testing::Test {
protected:
    ScopedLocale chinese{kChineseLocale};
    ScratchWorkRoot temp{"cache"};
    std::ostringstream out, err;

    // A book at relative whose one chapter says word.
    void Book(const std::string& relative, const std::string& word) {
        std::filesystem::create_directories(std::filesystem::path(temp / relative).parent_path());
        WriteZip(temp / relative, SimpleEpub({{"c1.xhtml", "<p>" + word + "</p>"}}));
    }
    // The command line in this process; child is plainleaf-cli for books side by side.
    int Run(const std::vector<std::string>& args, const std::string& child = {}) {
        out.str("");
        err.str("");
        std::string error;
        auto options = ParseCommandLine(args, error);
        EXPECT_TRUE(options) << error;
        return options ? RunCommandLine(*options, out, err, false, child) : -1;
    }
};
