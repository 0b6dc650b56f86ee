/*
 * Works out one run's share of a book list and the path arithmetic around it. A share comes from
 * "K/N" text or from Slurm's array variables, and a refusal is told as nothing plus a message in
 * error. CommonFolder climbs with FolderPart until PathBelow accepts each path, both working on
 * the bytes of the paths alone. AbsolutePaths is the one piece that keeps state between calls: a
 * map from folders as given to their absolute form.
 */
#include "cli/Library.h"

#include <algorithm>
#include <charconv>

#include "frontend/CommandLineTexts.h"
#include "platform/Process.h"
#include "platform/UserPath.h"

namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The digits must reach the end of the text: from_chars stops at the first character it cannot
// use, so "3x", " 3" and "-3" give nothing.
std::optional<unsigned> Number(std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || std::from_chars(text.data(), end, value).ptr != end) return std::nullopt;
    return value;
}

std::optional<long> Signed(const std::optional<std::string>& text) {
    long value = 0;
    if (!text || text->empty()) return std::nullopt;
    const char* end = text->data() + text->size();
    if (std::from_chars(text->data(), end, value).ptr != end) return std::nullopt;
    return value;
}

// The folder part of an absolute path, without its last separator ("/" stays "/").
std::string_view FolderPart(std::string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    if (cut == 0) return {};
    // cut stands just after the last separator, which is dropped unless it belongs to a root:
    // "/a/b" gives "/a", but "/a" gives "/" and, on Windows, "C:\a" gives "C:\".
    const std::size_t keep = cut - 1 == 0 || (cut >= 2 && path[cut - 2] == ':') ? cut : cut - 1;
    return path.substr(0, keep);
}

}  // namespace

std::optional<Shard> ParseShard(std::string_view text, std::string& error, UiLanguage language) {
    const std::size_t slash = text.find('/');
    const std::optional<unsigned> index =
        slash == std::string_view::npos ? std::nullopt : Number(text.substr(0, slash));
    const std::optional<unsigned> count =
        slash == std::string_view::npos ? std::nullopt : Number(text.substr(slash + 1));
    if (!index || !count || *count == 0 || *index >= *count) {
        error = Say(CliText::ShardFormat, language, {text});
        return std::nullopt;
    }
    return Shard{*index, *count};
}

std::optional<Shard> ShardOfArrayTask(std::string& error, UiLanguage language) {
    const std::optional<long> id = Signed(EnvironmentValue("SLURM_ARRAY_TASK_ID"));
    const std::optional<long> min = Signed(EnvironmentValue("SLURM_ARRAY_TASK_MIN"));
    const std::optional<long> count = Signed(EnvironmentValue("SLURM_ARRAY_TASK_COUNT"));
    const std::optional<long> step = Signed(EnvironmentValue("SLURM_ARRAY_TASK_STEP"));
    if (!id || !min || !count) {
        error = Say(CliText::ShardNeedsArrayTask, language);
        return std::nullopt;
    }
    // An unset step counts as 1. With ids 0, 2 and 4 the count is 3, but id minus min gives 0, 2
    // and 4, so share 1 would go to no task.
    if (step && *step != 1) {
        error = Say(CliText::ShardNeedsConsecutiveIds, language, {std::to_string(*step)});
        return std::nullopt;
    }
    // Ids 5 to 8 have min 5 and count 4, so task 7 takes share 2 of 4. In an array with gaps, such
    // as 1,2,9, task 9 is refused, as 9 - 1 is not below 3.
    if (*count < 1 || *id < *min || *id - *min >= *count) {
        error = Say(CliText::ShardTaskOutsideArray, language,
                    {std::to_string(*id), std::to_string(*count), std::to_string(*min)});
        return std::nullopt;
    }
    return Shard{static_cast<unsigned>(*id - *min), static_cast<unsigned>(*count)};
}

unsigned TaskRestartCount() {
    const std::optional<long> count = Signed(EnvironmentValue("SLURM_RESTART_COUNT"));
    return count && *count > 0 ? static_cast<unsigned>(*count) : 0;
}

std::vector<std::string> SplitBookList(std::string_view bytes, char separator) {
    std::vector<std::string> entries;
    while (!bytes.empty()) {
        // With no separator left, find gives npos and min takes the rest, so a last entry without
        // a separator still counts and end + 1 below cannot wrap round.
        const std::size_t end = std::min(bytes.find(separator), bytes.size());
        if (end > 0) entries.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return entries;
}

std::string CommonFolder(const std::vector<std::string>& absolutePaths) {
    if (absolutePaths.empty()) return {};
    std::string_view common = FolderPart(absolutePaths.front());
    for (const std::string& path : absolutePaths)
        while (!common.empty() && !PathBelow(path, std::string(common))) {
            // FolderPart gives a root back unchanged, so without the size test paths on two drives
            // would loop here for ever.
            const std::string_view up = FolderPart(common);
            common = up.size() < common.size() ? up : std::string_view();  // past a root: none shared
        }
    return std::string(common);
}

std::optional<std::string> PathBelow(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return std::nullopt;
    if (IsSeparator(folder.back())) return path.substr(folder.size());
    // A shared start is not enough: "/books2/x" begins with "/books" but does not lie inside it.
    if (!IsSeparator(path[folder.size()])) return std::nullopt;
    return path.substr(folder.size() + 1);
}

std::string AbsolutePaths::Of(const std::string& path) {
    const std::string folder = FolderOfUserPath(path);
    const std::string name = path.substr(folder.size());  // with its separator in front
    if (folder.empty() || name.size() < 2 || name.substr(1) == "." || name.substr(1) == "..")
        return AbsoluteUserPath(path);
    if (auto known = folders_.find(folder); known != folders_.end()) return known->second + name;
    std::string absolute = AbsoluteUserPath(path);
    // The folder is kept only if the absolute path still ends in the name as given; otherwise
    // cutting off the name's length would store a wrong folder. Entries are never dropped, so a
    // relative folder keeps its first answer for this object's life.
    if (absolute.size() > name.size() && absolute.compare(absolute.size() - name.size(), name.size(), name) == 0)
        folders_.emplace(folder, absolute.substr(0, absolute.size() - name.size()));
    return absolute;
}
