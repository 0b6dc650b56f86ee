/*
 * Keeps the list of started children, each under its caller's key. Start adds one, Reap takes one
 * out and reports its end, and the destructor calls WaitForOne until nothing is left to wait for.
 */
#include <algorithm>

#include "platform/ProcessChildren.h"

namespace {

constexpr std::size_t kKeptOutput = 64 * 1024;

}  // namespace

void KeepOutput(std::string& output, std::string_view said) {
    // With 65,000 bytes held, 536 more fit and the rest of said is dropped. The min keeps the
    // unsigned subtraction from wrapping below zero.
    output.append(said.substr(0, kKeptOutput - std::min(kKeptOutput, output.size())));
}

ChildProcesses::ChildProcesses() : children_(std::make_unique<Children>()) {}

ChildProcesses::~ChildProcesses() {
    while (WaitForOne()) {}
}

std::size_t ChildProcesses::Running() const { return children_->list.size(); }

bool ChildProcesses::Start(std::size_t key, const std::vector<std::string>& args) {
    if (args.empty()) return false;
    SystemChildPtr child = StartSystemChild(args);
    if (!child) return false;
    children_->list.push_back({key, std::move(child)});
    return true;
}

void ChildProcesses::StopAllOnce(const std::atomic<bool>* stop) {
    if (!stop || !stop->load() || stopSent_) return;
    stopSent_ = true;
    for (const Children::Running& child : children_->list) StopSystemChild(*child.system);
}

EndedProcess ChildProcesses::Children::Reap(std::size_t index) {
    // Moved out first, because erase destroys or overwrites the entry while its system child is
    // still needed.
    Running child = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    EndedProcess ended;
    ended.key = child.key;
    EndSystemChild(*child.system, ended);
    return ended;
}
