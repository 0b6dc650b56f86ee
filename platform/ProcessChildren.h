#pragma once
// The bookkeeping of ChildProcesses, the same on every system (Process.cpp), and the system's
// half that it calls: what a running process is to the system, how it starts, is stopped and is
// waited for (ProcessPosix.cpp, ProcessWin32.cpp, which also wait for the next one to end).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Process.h"

// Appends what a child said to output as long as output holds less than the first 64 KiB; the
// rest is still read, so that no child ever waits on a full pipe, and dropped.
void KeepOutput(std::string& output, std::string_view said);

struct SystemChild;  // the system's handles of one running process and the output kept so far
struct SystemChildDeleter {
    void operator()(SystemChild* child) const;
};
using SystemChildPtr = std::unique_ptr<SystemChild, SystemChildDeleter>;

// Starts args[0] (args not empty) with args, in the current folder and environment, its standard
// output and error on one pipe to this process; nullptr when it cannot start.
SystemChildPtr StartSystemChild(const std::vector<std::string>& args);
// Asks a running child to stop (on POSIX systems by SIGTERM).
void StopSystemChild(SystemChild& child);
// Waits for the child to end and for its pipe to close, then gives ended its exit code or signal
// and the output kept; the child's handles are closed.
void EndSystemChild(SystemChild& child, EndedProcess& ended);

struct ChildProcesses::Children {
    struct Running {
        std::size_t key;
        SystemChildPtr system;
    };
    std::vector<Running> list;  // in the order they were started

    // Takes the child at index out of the list once it has ended or is ending, and waits for it.
    EndedProcess Reap(std::size_t index);
};
