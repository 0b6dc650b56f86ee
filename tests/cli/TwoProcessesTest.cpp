// Two real plainleaf-cli processes converting two different books with the same base name: a work
// folder in use by a live process is never cleared or reused by the other, and one left behind by
// a process that died is cleared by the next conversion of that name.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/TestFiles.h"

extern char** environ;

namespace {

// A book of many chapters, every one of them marked with tag, so that its conversion takes a
// while and its text can be told from the other book's.
std::vector<ZipMember> TaggedBook(const std::string& tag) {
    std::vector<std::pair<std::string, std::string>> chapters;
    for (int i = 0; i < 300; ++i)
        chapters.push_back({"Text/c" + std::to_string(i) + ".xhtml",
                            "<p>" + tag + " chapter " + std::to_string(i) + "</p>" + std::string(2000, 'x')});
    return SimpleEpub(chapters, "<dc:title>" + tag + "</dc:title>");
}

class TwoProcessesTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp{"cache"};
    std::string WorkFolder(std::string_view name = "Novel") const { return temp.WorkRoot(name); }

    void SetUp() override {
        for (const char* tag : {"A", "B"}) {
            std::filesystem::create_directory(temp / tag);
            WriteZip(temp / (std::string(tag) + "/Novel.epub"), TaggedBook(tag));
        }
    }

    // Starts plainleaf-cli converting the book in folder tag to a text beside it.
    pid_t Start(const std::string& tag) const {
        std::string book = temp / (tag + "/Novel.epub"), text = temp / (tag + "/Novel.txt");
        std::vector<std::string> args = {PLAINLEAF_CLI, "--speed", "-q", book, text};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, PLAINLEAF_CLI, nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Text(const std::string& tag) const { return ReadBytes(temp / (tag + "/Novel.txt")); }

    // Waits until a process has made its work folder; false when it ended first.
    bool WaitForWorkFolder(pid_t pid) const {
        struct stat st;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < end;) {
            if (stat(WorkFolder().c_str(), &st) == 0) return true;
            if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return false;
    }
};

TEST_F(TwoProcessesTest, BothBooksComeOutWholeWhileTheOtherRuns) {
    // The texts each book gives on its own.
    ASSERT_EQ(Wait(Start("A")), 0);
    ASSERT_EQ(Wait(Start("B")), 0);
    const std::string aloneA = Text("A"), aloneB = Text("B");
    ASSERT_NE(aloneA, aloneB);
    ASSERT_NE(aloneA.find(std::string("A\0 \0c\0h\0a\0p\0t\0e\0r\0 \0"
                                      "2\0"
                                      "9\0"
                                      "9\0",
                                      26)),
              std::string::npos);

    // A holds its work folder, stopped in the middle of its conversion, while B runs to the end.
    pid_t a = Start("A");
    ASSERT_TRUE(WaitForWorkFolder(a)) << "A ended before it could be caught at work";
    kill(a, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(a, &status, WUNTRACED), a);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(Wait(Start("B")), 0);
    EXPECT_EQ(Text("B"), aloneB);
    struct stat st;
    EXPECT_EQ(stat(WorkFolder().c_str(), &st), 0) << "B left A's work folder alone";
    EXPECT_NE(stat(WorkFolder("Novel-2").c_str(), &st), 0) << "B removed its own";
    kill(a, SIGCONT);
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Text("A"), aloneA);

    // Started together, as two terminals would.
    for (int round = 0; round < 3; ++round) {
        pid_t first = Start("A"), second = Start("B");
        EXPECT_EQ(Wait(first), 0);
        EXPECT_EQ(Wait(second), 0);
        EXPECT_EQ(Text("A"), aloneA);
        EXPECT_EQ(Text("B"), aloneB);
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp / "cache/plainleaf")) << "no folder and no lock file left";
}

TEST_F(TwoProcessesTest, TheNextConversionClearsTheFolderOfAProcessThatDied) {
    ASSERT_EQ(Wait(Start("B")), 0);
    const std::string aloneB = Text("B");
    pid_t a = Start("A");
    ASSERT_TRUE(WaitForWorkFolder(a)) << "A ended before it could be caught at work";
    kill(a, SIGKILL);
    Wait(a);
    struct stat st;
    ASSERT_EQ(stat(WorkFolder().c_str(), &st), 0) << "the dead process left its folder";

    EXPECT_EQ(Wait(Start("B")), 0);
    EXPECT_EQ(Text("B"), aloneB);
    EXPECT_TRUE(std::filesystem::is_empty(temp / "cache/plainleaf"))
        << "B took the dead process's folder and lock file and removed both";
}

}  // namespace
