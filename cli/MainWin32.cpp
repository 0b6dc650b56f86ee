#include <windows.h>
#include <fcntl.h>
#include <io.h>
// windows.h still carries a Win16 macro named like the file service.
#undef GetFreeSpace

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "platform/CodePage.h"
#include "platform/Process.h"
#include "platform/UserLanguage.h"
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

// The length of the longest start of UTF-16 bytes that ends on a whole character: an odd byte
// and a high surrogate wait for what completes them.
std::size_t WholeUnitsLength(std::string_view bytes, ByteOrder order) {
    std::size_t n = bytes.size() & ~std::size_t{1};
    if (n >= 2) {
        const unsigned char first = static_cast<unsigned char>(bytes[n - 2]),
                            second = static_cast<unsigned char>(bytes[n - 1]);
        const char16_t last =
            order == ByteOrder::LittleEndian ? char16_t(second << 8 | first) : char16_t(first << 8 | second);
        if (IsHighSurrogate(last)) n -= 2;
    }
    return n;
}

// What the common code reads in errno after a failed write to standard output: the C runtime's
// value for the errors it knows, EIO for any other failure of the device. Above all EPIPE for a
// reader that went away (a pager quit, `head` had its lines), which is no failure to tell.
int ErrnoOfWriteError(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:  // a pipe whose reading end has been closed
        case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_INVALID_HANDLE: return EBADF;
        default: return EIO;
    }
}

// The program's messages are UTF-8, and so is the text for "-" unless --encoding says otherwise.
// A console takes characters, not bytes: there they are decoded and written as UTF-16 through
// WriteConsoleW, so that Chinese reads right whatever the console's code page and whatever the
// encoding. Redirected to a file or a pipe, the bytes go out as they are.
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

    // The encoding of every byte written from now on. A byte-order mark at the head of them is
    // the encoding's, not a character to show.
    void SetEncoding(TextEncoding encoding) {
        encoding_ = encoding;
        markPossible_ = encoding != TextEncoding::Utf8;
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override {
        pending_.append(data, static_cast<std::size_t>(size));
        return Emit(WholeLength()) ? size : 0;
    }

    int sync() override { return Emit(WholeLength()) ? 0 : -1; }

private:
    // On a console, a character cut by the end of a write waits for its remaining bytes.
    std::size_t WholeLength() const {
        if (!console_) return pending_.size();
        switch (encoding_) {
            case TextEncoding::Utf16Le: return WholeUnitsLength(pending_, ByteOrder::LittleEndian);
            case TextEncoding::Utf16Be: return WholeUnitsLength(pending_, ByteOrder::BigEndian);
            // The legacy encoders write whole characters in each piece, and a piece comes whole.
            case TextEncoding::Gb18030:
            case TextEncoding::Gbk:
            case TextEncoding::Big5: return pending_.size();
            case TextEncoding::Utf8:
            case TextEncoding::Utf8WithMark: break;
        }
        return WholeSequencesLength(pending_);
    }

    std::u16string Characters(std::string_view bytes) {
        std::u16string text;
        switch (encoding_) {
            case TextEncoding::Utf16Le: text = Utf16BytesToUnits(bytes, ByteOrder::LittleEndian); break;
            case TextEncoding::Utf16Be: text = Utf16BytesToUnits(bytes, ByteOrder::BigEndian); break;
            case TextEncoding::Utf8:
            case TextEncoding::Utf8WithMark: text = Utf8ToUtf16(bytes); break;
            // Shown through the system's tables (936 decodes as GB18030), for the eye only.
            case TextEncoding::Gb18030:
            case TextEncoding::Gbk: text = DecodeCodePage(bytes, 936); break;
            case TextEncoding::Big5: text = DecodeCodePage(bytes, 950); break;
        }
        if (markPossible_ && !text.empty()) {
            if (text.front() == u'\uFEFF') text.erase(0, 1);
            markPossible_ = false;
        }
        return text;
    }

    bool Emit(std::size_t length) {
        if (length == 0 || !handle_ || handle_ == INVALID_HANDLE_VALUE) return true;
        std::string bytes = pending_.substr(0, length);
        pending_.erase(0, length);
        if (console_) {
            std::u16string text = Characters(bytes);
            std::size_t done = 0;
            while (done < text.size()) {
                DWORD written = 0;
                std::size_t chunk = std::min<std::size_t>(text.size() - done, 8192);
                // A surrogate pair is not parted between two writes.
                if (chunk > 1 && done + chunk < text.size() && IsHighSurrogate(text[done + chunk - 1])) --chunk;
                if (!WriteConsoleW(handle_, text.data() + done, static_cast<DWORD>(chunk), &written, nullptr))
                    return Failed(GetLastError());
                if (written == 0) return Failed(ERROR_WRITE_FAULT);
                done += written;
            }
            return true;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            if (!WriteFile(handle_, bytes.data() + done, chunk, &written, nullptr)) return Failed(GetLastError());
            if (written == 0) return Failed(ERROR_WRITE_FAULT);
            done += written;
        }
        return true;
    }

    // The stream then goes bad; errno tells the common code why.
    static bool Failed(DWORD error) {
        errno = ErrnoOfWriteError(error);
        return false;
    }

    HANDLE handle_;
    bool console_ = false;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool markPossible_ = false;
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
    // The user's UI language; children of a batch have the same.
    const UiLanguage language = UserUiLanguage();
    std::string error;
    auto options = ParseCommandLine(args, error, language);
    if (!options) {
        err << "plainleaf-cli: " << error << "\n" << UsageHint(language) << std::flush;
        return kExitUsage;
    }
    if (options->help) {
        out << UsageText(language) << std::flush;
        return kExitSuccess;
    }
    if (options->version) {
        out << VersionText() << std::flush;
        return kExitSuccess;
    }
    // With the target "-" nothing but the text goes to standard output, in the encoding
    // --encoding names (UTF-8 by default, as the messages are).
    if (options->target == "-" && options->encoding) outBuffer.SetEncoding(*options->encoding);
    SetConsoleCtrlHandler(RequestStop, TRUE);
    // NUL-separated names come byte for byte; a list of lines is read as text, CR LF as LF.
    if (options->listFile == "-" && options->listSeparator == '\0') _setmode(_fileno(stdin), _O_BINARY);
    // Only a run of several books at once starts more of itself (a batch's children run with -j 1).
    const std::string program = options->jobs == 1 ? std::string() : CurrentExecutable();
    int code = RunCommandLine(*options, out, err, errBuffer.IsConsole(), program, &stop, &std::cin);
    out.flush();
    err.flush();
    return code;
}
