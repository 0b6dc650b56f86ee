#pragma once
// A run's report: one line of JSON per book, appended as each book ends, so that a run killed
// half-way leaves a true account of what it finished; and the merge of many runs' reports.
//
//   {"book":"lib/a.epub","target":"out/a.txt","outcome":"converted","cause":"","chapters":12,
//    "characters":80512,"bytes":161026,"seconds":0.412,"restarts":0}
//
// outcome: "converted", "lost-chapters" (converted without some chapters, named in cause),
// "failed" (cause says why), "skipped" (--update: the text is newer than the book), "busy"
// (another process was writing its target), "stopped" (the run was stopped during the book).
// Figures the run does not know are null. restarts is the task's restart count under Slurm.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/UiLanguage.h"

struct ReportLine {
    std::string book;  // as listed; bytes that are not UTF-8 become U+FFFD
    std::string target;
    std::string outcome;
    std::string cause;
    std::optional<std::uint64_t> chapters, characters, bytes;
    double seconds = 0;
    unsigned restarts = 0;
};

// The line as JSON, ending in "\n".
std::string FormatReportLine(const ReportLine& line);

// A line that FormatReportLine wrote (unknown members are ignored); nothing when it is not one.
std::optional<ReportLine> ParseReportLine(std::string_view text);

// A path as a report spells it: valid UTF-8 as it is, every other byte as U+FFFD.
std::string ReportSpelling(std::string_view path);

// Prints to out the totals of the reports, the books that failed and, with a list of the books
// that were to be converted, those that no report mentions; a book is counted once, by its last
// line (a "skipped", "busy" or "stopped" line does not hide an earlier line that converted or
// failed it). Problems with the reports themselves go to err. Returns the exit code: 0 when
// every book is converted or skipped and none is missing, else 1.
int MergeReports(const std::vector<std::string>& reports, const std::vector<std::string>* list, std::ostream& out,
                 std::ostream& err, UiLanguage language);
