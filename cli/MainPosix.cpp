#include <unistd.h>

#include <iostream>

#include "cli/CommandLine.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseCommandLine(args, error);
    if (!options) {
        std::cerr << "plainleaf-cli: " << error << "\n\n" << UsageText();
        return kExitUsage;
    }
    if (options->help) {
        std::cout << UsageText();
        return kExitSuccess;
    }
    if (options->version) {
        std::cout << "plainleaf-cli 1.0\n";
        return kExitSuccess;
    }
    return RunCommandLine(*options, std::cout, std::cerr, isatty(STDERR_FILENO) != 0, CurrentExecutable());
}
