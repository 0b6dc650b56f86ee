#include "platform/Process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

constexpr std::size_t kKeptOutput = 64 * 1024;

struct Child {
    pid_t pid;
    int outputFd;
    std::size_t key;
    std::string output;
};

}  // namespace

struct ChildProcesses::Children {
    std::vector<Child> list;

    EndedProcess Reap(std::size_t index);
};

ChildProcesses::ChildProcesses() : children_(std::make_unique<Children>()) {}

ChildProcesses::~ChildProcesses() {
    while (WaitForOne()) {}
}

std::size_t ChildProcesses::Running() const { return children_->list.size(); }

bool ChildProcesses::Start(std::size_t key, const std::vector<std::string>& args) {
    if (args.empty()) return false;
    int fds[2];
    // Close-on-exec, so that no other child holds this one's pipe open past its end.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return false;
    }
    children_->list.push_back({pid, fds[0], key, {}});
    return true;
}

std::optional<EndedProcess> ChildProcesses::WaitForOne(const std::atomic<bool>* stop) {
    std::vector<Child>& running = children_->list;
    if (running.empty()) return std::nullopt;
    std::vector<pollfd> polled(running.size());
    // A stop asked for just before poll interrupts nothing: the wait looks again now and then.
    const int timeout = stop ? 200 : -1;
    for (;;) {
        if (stop && stop->load() && !stopSent_) {
            stopSent_ = true;
            for (const Child& child : running) kill(child.pid, SIGTERM);
        }
        for (std::size_t i = 0; i < running.size(); ++i) polled[i] = {running[i].outputFd, POLLIN, 0};
        if (poll(polled.data(), polled.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            return children_->Reap(0);  // cannot watch the pipes: wait for the first child itself
        }
        for (std::size_t i = 0; i < running.size(); ++i) {
            if (polled[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(running[i].outputFd, buffer, sizeof buffer);
            if (got > 0) {
                std::string& output = running[i].output;
                output.append(buffer, std::min<std::size_t>(std::size_t(got),
                                                            kKeptOutput - std::min(kKeptOutput, output.size())));
            } else if (got == 0 || errno != EINTR) {
                return children_->Reap(i);  // its end of the pipe is closed: it has ended or is ending
            }
        }
    }
}

EndedProcess ChildProcesses::Children::Reap(std::size_t index) {
    Child child = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    close(child.outputFd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
    EndedProcess ended;
    ended.key = child.key;
    ended.output = std::move(child.output);
    if (WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    return ended;
}

std::string CurrentExecutable() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}
