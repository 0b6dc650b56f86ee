/*
 * Starts children with posix_spawn, each with one pipe for its standard output and error, and
 * watches those pipes with poll. WaitForOne adds what it reads to the kept output of the child
 * that said it, and takes the end of a pipe as the sign that its child is done. That child then
 * goes to Reap, while the others stay in the list for the next call.
 */
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ProcessChildren.h"

extern char** environ;

struct SystemChild {
    pid_t pid;
    int outputFd;
    std::string output;
};

// Frees the memory alone: the descriptor is closed and the process waited for in EndSystemChild,
// which has to come first.
void SystemChildDeleter::operator()(SystemChild* child) const { delete child; }

SystemChildPtr StartSystemChild(const std::vector<std::string>& args) {
    int fds[2];
    // Close-on-exec, so that no other child holds this one's pipe open past its end.
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> argv;
    // The pointers borrow the strings of args, which must stay unchanged until posix_spawn
    // returns; the list ends with a null pointer.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error number is the return value, not errno. args[0] is taken as a path: PATH is not
    // searched.
    const int error = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a writing end, read would never return 0 and WaitForOne would never
    // see the child end.
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return nullptr;
    }
    return SystemChildPtr(new SystemChild{pid, fds[0], {}});
}

void StopSystemChild(SystemChild& child) { kill(child.pid, SIGTERM); }

void EndSystemChild(SystemChild& child, EndedProcess& ended) {
    close(child.outputFd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
    ended.output = std::move(child.output);
    // exit(3) gives exitCode 3; death by SIGTERM gives that signal and leaves exitCode untouched.
    if (WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
}

std::optional<EndedProcess> ChildProcesses::WaitForOne(const std::atomic<bool>* stop) {
    std::vector<Children::Running>& running = children_->list;
    if (running.empty()) return std::nullopt;
    std::vector<pollfd> polled(running.size());
    // A stop asked for just before poll interrupts nothing: the wait looks again now and then.
    const int timeout = stop ? 200 : -1;
    for (;;) {
        StopAllOnce(stop);
        for (std::size_t i = 0; i < running.size(); ++i) polled[i] = {running[i].system->outputFd, POLLIN, 0};
        if (poll(polled.data(), polled.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            return children_->Reap(0);  // cannot watch the pipes: wait for the first child itself
        }
        for (std::size_t i = 0; i < running.size(); ++i) {
            // Not only POLLIN counts: a closed pipe may report POLLHUP alone, and the read below
            // then returns 0.
            if (polled[i].revents == 0) continue;
            char buffer[4096];
            // One read of at most 4096 bytes per child and round, so a talkative child does not
            // hold up the others.
            const ssize_t got = read(running[i].system->outputFd, buffer, sizeof buffer);
            if (got > 0) {
                KeepOutput(running[i].system->output, std::string_view(buffer, std::size_t(got)));
            } else if (got == 0 || errno != EINTR) {
                return children_->Reap(i);  // its end of the pipe is closed: it has ended or is ending
            }
        }
    }
}

std::string CurrentExecutable() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminating null, so the string is built from the length.
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}
