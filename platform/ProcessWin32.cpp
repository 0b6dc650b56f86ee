#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/ProcessChildren.h"
#include "text/Utf.h"

namespace {

std::wstring Wide(std::string_view utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

// One argument as the C runtime's command-line parser (and CommandLineToArgvW) reads it back:
// quoted when it holds white space or a quote or is empty, a quote escaped by a backslash, and
// the backslashes before a quote or before the closing quote doubled.
void AppendArgument(std::wstring& line, std::wstring_view arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line.append(arg);
        return;
    }
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}

// The program's name is read up to the next quote, backslashes and all: quoted whole.
std::wstring CommandLineOf(const std::vector<std::string>& args) {
    std::wstring line = L"\"" + Wide(args[0]) + L"\"";
    for (std::size_t i = 1; i < args.size(); ++i) {
        line.push_back(L' ');
        AppendArgument(line, Wide(args[i]));
    }
    return line;
}

}  // namespace

// One running process: its handle, and a thread that drains its output pipe, so that a child
// that says much is never stopped by a full pipe while this process waits for another one.
struct SystemChild {
    HANDLE process = nullptr;
    HANDLE output = nullptr;  // this end of the pipe, which the reader closes when it is done
    std::string text;
    std::thread reader;
};

void SystemChildDeleter::operator()(SystemChild* child) const { delete child; }

namespace {

void ReadAll(HANDLE pipe, std::string& text) {
    char buffer[4096];
    DWORD got = 0;
    // Fails with ERROR_BROKEN_PIPE once every writer has closed its end.
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        KeepOutput(text, std::string_view(buffer, got));
}

}  // namespace

SystemChildPtr StartSystemChild(const std::vector<std::string>& args) {
    // Only the writing end is inherited; it is closed here as soon as the child holds it, so a
    // child started later never inherits another child's pipe (processes are started one at a
    // time, by this thread alone).
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return nullptr;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info{};
    const std::wstring program = Wide(args[0]);
    std::wstring line = CommandLineOf(args);
    const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &info);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return nullptr;
    }
    CloseHandle(info.hThread);
    SystemChildPtr child(new SystemChild);
    child->process = info.hProcess;
    child->output = readEnd;
    child->reader = std::thread(ReadAll, readEnd, std::ref(child->text));
    return child;
}

// The children have no console of their own to hear Ctrl-C on: they are ended. What they leave
// (a work folder, an unfinished text) the next run removes, as no process holds it.
void StopSystemChild(SystemChild& child) { TerminateProcess(child.process, 130); }

void EndSystemChild(SystemChild& child, EndedProcess& ended) {
    WaitForSingleObject(child.process, INFINITE);
    // The pipe ends once the child and whatever it started with its handles have closed them.
    child.reader.join();
    CloseHandle(child.output);
    DWORD code = 0;
    ended.output = std::move(child.text);
    if (GetExitCodeProcess(child.process, &code)) ended.exitCode = static_cast<int>(code);
    CloseHandle(child.process);
}

std::optional<EndedProcess> ChildProcesses::WaitForOne(const std::atomic<bool>* stop) {
    std::vector<Children::Running>& running = children_->list;
    if (running.empty()) return std::nullopt;
    StopAllOnce(stop);
    std::vector<HANDLE> handles;
    for (const Children::Running& child : running) handles.push_back(child.system->process);
    // One wait takes at most MAXIMUM_WAIT_OBJECTS handles: more are watched a group at a time.
    const std::size_t groups = (handles.size() + MAXIMUM_WAIT_OBJECTS - 1) / MAXIMUM_WAIT_OBJECTS;
    for (std::size_t group = 0;; group = (group + 1) % groups) {
        const std::size_t first = group * MAXIMUM_WAIT_OBJECTS;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(handles.size() - first, MAXIMUM_WAIT_OBJECTS));
        const DWORD wait = groups > 1 ? 20 : stop ? 200 : INFINITE;
        const DWORD result = WaitForMultipleObjects(count, handles.data() + first, FALSE, wait);
        if (result == WAIT_TIMEOUT && stop && stop->load() && !stopSent_) return WaitForOne(stop);
        if (result < WAIT_OBJECT_0 + count) return children_->Reap(first + (result - WAIT_OBJECT_0));
        if (result == WAIT_FAILED) return children_->Reap(first);  // cannot watch them: wait for one itself
    }
}

std::string CurrentExecutable() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return Utf16ToUtf8(std::u16string(buffer.begin(), buffer.begin() + length));
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const std::u16string wideName = Utf8ToUtf16(name);
    const std::wstring key(wideName.begin(), wideName.end());
    const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(key.c_str(), value.data(), size);
    if (length >= size) return std::nullopt;
    return Utf16ToUtf8(std::u16string(value.begin(), value.begin() + length));
}
