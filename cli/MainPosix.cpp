#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "cli/CommandLine.h"
#include "platform/Process.h"
#include "platform/UserLanguage.h"

namespace {

StopRequest stop;

void RequestStop(int signal) {
    stop.exitCode.store(128 + signal);
    stop.requested.store(true);
}

// Ctrl-C and SIGTERM stop the run at the next chapter, so that it can clean up after itself.
// Without SA_RESTART: a wait for a FIFO's reader, or on a full pipe, ends at once. A reader of
// standard output that goes away is told by EPIPE rather than by a signal that would kill the
// run before it removes its work folder.
void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The user's language, from the locale variables; children of a batch inherit them.
    const UiLanguage language = UserUiLanguage();
    std::string error;
    auto options = ParseCommandLine(args, error, language);
    if (!options) {
        std::cerr << "plainleaf-cli: " << error << "\n" << UsageHint(language);
        return kExitUsage;
    }
    if (options->help) {
        std::cout << UsageText(language);
        return kExitSuccess;
    }
    if (options->version) {
        std::cout << VersionText();
        return kExitSuccess;
    }
    InstallSignalHandlers();
    // Only a run of several books at once starts more of itself (a batch's children run with -j 1).
    const std::string program = options->jobs == 1 ? std::string() : CurrentExecutable();
    return RunCommandLine(*options, std::cout, std::cerr, isatty(STDERR_FILENO) != 0, program, &stop, &std::cin);
}
