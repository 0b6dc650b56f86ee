#include <windows.h>
// windows.h still carries a Win16 macro named like the file service.
#undef GetFreeSpace

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "platform/Process.h"
#include "text/Utf.h"

namespace {

// The length of the longest start of bytes that ends on a whole UTF-8 sequence.
std::size_t WholeSequencesLength(std::string_view bytes) {
    std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        unsigned char c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

// The program's messages are UTF-8. On a console they are written as UTF-16 through
// WriteConsoleW, so that Chinese reads right whatever the console's code page; redirected to a
// file or a pipe they go out as the UTF-8 bytes they are.
class StandardStreamBuffer : public std::streambuf {
public:
    explicit StandardStreamBuffer(DWORD which) : handle_(GetStdHandle(which)) {
        DWORD mode = 0;
        console_ = handle_ != INVALID_HANDLE_VALUE && handle_ && GetConsoleMode(handle_, &mode);
    }
    ~StandardStreamBuffer() override { Emit(pending_.size()); }
    StandardStreamBuffer(const StandardStreamBuffer&) = delete;
    StandardStreamBuffer& operator=(const StandardStreamBuffer&) = delete;
    bool IsConsole() const { return console_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char byte = traits_type::to_char_type(c);
        xsputn(&byte, 1);
        return c;
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override {
        pending_.append(data, static_cast<std::size_t>(size));
        // A sequence cut by the end of this write waits for its remaining bytes.
        return Emit(WholeSequencesLength(pending_)) ? size : 0;
    }

    int sync() override { return Emit(WholeSequencesLength(pending_)) ? 0 : -1; }

private:
    bool Emit(std::size_t length) {
        if (length == 0 || !handle_ || handle_ == INVALID_HANDLE_VALUE) return true;
        std::string bytes = pending_.substr(0, length);
        pending_.erase(0, length);
        if (console_) {
            std::u16string text = Utf8ToUtf16(bytes);
            std::size_t done = 0;
            while (done < text.size()) {
                DWORD written = 0;
                DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
                if (!WriteConsoleW(handle_, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
                done += written;
            }
            return true;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            if (!WriteFile(handle_, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
            done += written;
        }
        return true;
    }

    HANDLE handle_;
    bool console_ = false;
    std::string pending_;
};

StopRequest stop;

// Ctrl-C and Ctrl-Break stop the run at the next chapter, so that it can clean up after itself;
// they are told as SIGINT and SIGTERM are on other systems.
BOOL WINAPI RequestStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    stop.exitCode.store(event == CTRL_C_EVENT ? 130 : 143);
    stop.requested.store(true);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    StandardStreamBuffer outBuffer(STD_OUTPUT_HANDLE), errBuffer(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer), err(&errBuffer);
    // The core takes paths as UTF-8 text, which holds every name that Windows can.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::wstring_view arg = argv[i];
        args.push_back(Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    std::string error;
    auto options = ParseCommandLine(args, error);
    if (!options) {
        err << "plainleaf-cli: " << error << "\n" << UsageHint() << std::flush;
        return kExitUsage;
    }
    if (options->help) {
        out << UsageText() << std::flush;
        return kExitSuccess;
    }
    if (options->version) {
        out << VersionText() << std::flush;
        return kExitSuccess;
    }
    SetConsoleCtrlHandler(RequestStop, TRUE);
    int code = RunCommandLine(*options, out, err, errBuffer.IsConsole(), CurrentExecutable(), &stop);
    out.flush();
    err.flush();
    return code;
}
