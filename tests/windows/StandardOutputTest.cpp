// plainleaf-cli.exe's standard output as Windows hands it over. A pipe whose reader goes away (a
// pager quit, a command that wanted the first lines only) ends the run quietly; any other failed
// write is told.
#include <windows.h>
// windows.h still carries a Win16 macro named like the file service.
#undef GetFreeSpace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

std::wstring Wide(std::string_view utf8) {
    const std::u16string text = U16(utf8);
    return std::wstring(text.begin(), text.end());
}

// A handle closed with the object.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void Close() {
        if (h != INVALID_HANDLE_VALUE && h) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};

SECURITY_ATTRIBUTES Inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

class StandardOutputTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp{"cache"};
    std::string book = temp / "Novel.epub";
    std::string errFile = temp / "err.txt";

    // A text well beyond what a pipe holds, so that the writer is still writing when the
    // reader goes.
    void SetUp() override {
        std::string body = "<p>开头 Start of the text</p>";
        for (int i = 0; i < 4000; ++i)
            body += "<p>第 " + std::to_string(i) + " 段：一段足够长的文字，让管道装不下整本书。</p>";
        WriteZip(book, SimpleEpub({{"c1.xhtml", body}}));
    }

    // Starts plainleaf-cli.exe with the book and "-", its standard output on out and its
    // standard error in errFile; the process, or nothing.
    HANDLE Start(HANDLE out, const std::vector<std::string>& options = {}) {
        SECURITY_ATTRIBUTES sa = Inheritable();
        // Shared for writing too: the last child's handle on it may outlive that child a moment.
        Handle err(CreateFileW(Wide(errFile).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa, CREATE_ALWAYS, 0, nullptr));
        Handle in(
            CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));
        if (err.h == INVALID_HANDLE_VALUE || in.h == INVALID_HANDLE_VALUE) return nullptr;
        std::wstring line = L"\"" + Wide(PLAINLEAF_CLI) + L"\" --speed --no-book-info";
        for (const std::string& option : options) line += L" " + Wide(option);
        line += L" \"" + Wide(book) + L"\" -";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.h;
        startup.hStdOutput = out;
        startup.hStdError = err.h;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                            &process))
            return nullptr;
        CloseHandle(process.hThread);
        return process.hProcess;
    }

    // Its exit code once it has ended (bounded: a writer stuck on a pipe fails the test).
    static DWORD Finish(HANDLE process) {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) {
            TerminateProcess(process, 99);
            WaitForSingleObject(process, INFINITE);
            ADD_FAILURE() << "plainleaf-cli.exe did not end once its reader was gone";
        }
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        return code;
    }
};

TEST_F(StandardOutputTest, AReaderThatGoesAwayEndsTheRunQuietly) {
    // The reader gone before the first byte, and after the first ones (as `head -1` goes), in
    // each kind of encoding that standard output may be asked for.
    for (bool readFirst : {false, true}) {
        for (const char* encoding : {"utf-8", "utf-16le"}) {
            SCOPED_TRACE(std::string(encoding) + (readFirst ? ", reader gone after the first bytes" : ", no reader"));
            SECURITY_ATTRIBUTES sa = Inheritable();
            Handle reader, writer;
            ASSERT_TRUE(CreatePipe(&reader.h, &writer.h, &sa, 0));
            // The child must hold the writing end only, or the pipe would never lose its reader.
            ASSERT_TRUE(SetHandleInformation(reader.h, HANDLE_FLAG_INHERIT, 0));
            if (!readFirst) reader.Close();
            HANDLE process = Start(writer.h, {"--encoding", encoding});
            ASSERT_NE(process, nullptr);
            writer.Close();
            if (readFirst) {
                std::string got;
                char buffer[256];
                DWORD n = 0;
                while (got.size() < 64 && ReadFile(reader.h, buffer, sizeof buffer, &n, nullptr) && n)
                    got.append(buffer, n);
                reader.Close();
                const bool utf16 = std::string_view(encoding) == "utf-16le";
                const std::string start = utf16 ? std::string("\xFF\xFE", 2) : "";
                const std::string words = utf16 ? std::string("\x00\x5F\x34\x59 \0S\0", 8) : "开头 S";
                EXPECT_EQ(got.substr(0, start.size()), start);
                EXPECT_NE(got.find(words), std::string::npos) << got;
            }
            EXPECT_EQ(Finish(process), 141u) << "the reader went away: told by the exit code alone";
            EXPECT_EQ(ReadBytes(errFile), "");
        }
    }
}

TEST_F(StandardOutputTest, AnyOtherFailedWriteIsTold) {
    // A handle that may only read: the write is refused, which is no reader going away.
    const std::string file = temp / "read-only-handle.txt";
    WriteBytes(file, "");
    SECURITY_ATTRIBUTES sa = Inheritable();
    Handle readOnly(CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(readOnly.h, INVALID_HANDLE_VALUE);
    HANDLE process = Start(readOnly.h);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(Finish(process), 1u);
    const std::string err = ReadBytes(errFile);
    EXPECT_NE(err.find("Novel.epub: "), std::string::npos) << err;
}

}  // namespace
