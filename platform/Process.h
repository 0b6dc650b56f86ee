#pragma once
// Other programs run beside this one: each with its standard output and error collected, so that
// whatever it says can be passed on whole once it has ended.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct EndedProcess {
    std::size_t key = 0;  // as given to Start
    int exitCode = -1;    // the code it exited with; -1 when a signal ended it (on Windows the
                          // exit code itself, which is the exception's code after a crash)
    int signal = 0;       // the signal that ended it, else 0 (always 0 on Windows)
    std::string output;   // what it wrote to standard output and error, in order (the first 64 KiB)
};

class ChildProcesses {
public:
    ChildProcesses();
    // Waits for every process still running: none outlives the set that started it.
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Starts args[0] with args, in the current folder and environment; false when it cannot start.
    bool Start(std::size_t key, const std::vector<std::string>& args);
    // Waits until one of the running processes ends; nothing when none runs. Once stop is true,
    // every process still running is asked to stop (on POSIX systems by SIGTERM), once.
    std::optional<EndedProcess> WaitForOne(const std::atomic<bool>* stop = nullptr);
    std::size_t Running() const;

private:
    struct Children;  // the processes still running (platform/ProcessChildren.h)
    // Once stop is true, asks every process still running to stop; only the first time.
    void StopAllOnce(const std::atomic<bool>* stop);

    std::unique_ptr<Children> children_;
    bool stopSent_ = false;
};

// The running program's own file, to start more of itself; empty when unknown.
std::string CurrentExecutable();

// The value of the running program's environment variable name (UTF-8); nothing when unset.
std::optional<std::string> EnvironmentValue(const std::string& name);
