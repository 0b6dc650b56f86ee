#pragma once
// A library named by a list of books, and the share of it that one of several tasks converts:
// every task reads the same list, so each agrees on the order, the targets and its own share.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/UiLanguage.h"

// The books whose position in the sorted list is index modulo count.
struct Shard {
    unsigned index = 0;
    unsigned count = 1;
};

// "K/N" with N >= 1 and K from 0 to N-1; nothing with the reason in error (in the language)
// otherwise.
std::optional<Shard> ParseShard(std::string_view text, std::string& error, UiLanguage language);

// This process's share as a task of a Slurm job array (SLURM_ARRAY_TASK_ID minus
// SLURM_ARRAY_TASK_MIN of SLURM_ARRAY_TASK_COUNT); nothing with the reason in error outside an
// array or in one whose step is not 1, whose task ids would leave shards out.
std::optional<Shard> ShardOfArrayTask(std::string& error, UiLanguage language);

// The restart count Slurm gives a re-queued task (SLURM_RESTART_COUNT); 0 for the first run.
unsigned TaskRestartCount();

// The entries of a list, split at separator ('\n' or '\0'); empty entries are skipped.
std::vector<std::string> SplitBookList(std::string_view bytes, char separator);

// The deepest folder that holds every one of the absolute paths; empty when they share none.
std::string CommonFolder(const std::vector<std::string>& absolutePaths);

// The part of an absolute path below folder; nothing when it is not inside it.
std::optional<std::string> PathBelow(const std::string& path, const std::string& folder);

// Absolute paths (as AbsoluteUserPath makes them) for many books, most of them in a few folders:
// each folder is resolved once, not once per book, which on shared storage is most of the cost.
class AbsolutePaths {
public:
    std::string Of(const std::string& path);

private:
    std::unordered_map<std::string, std::string> folders_;
};
