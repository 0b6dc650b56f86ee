#pragma once
// Every text of plainleaf-cli besides the dialog's messages it quotes (frontend/DialogTexts.h), in
// Chinese (the program's own, exactly as it always was) and in English: the help, the errors of
// a wrong command line, the reasons after a book's name, the progress line and the summary.
// "%1" to "%9" stand for what each text names, in the order its language puts them.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "text/UiLanguage.h"

enum class CliText {
    // A wrong command line.
    NeedsFolder,
    OutputFolderIsStandardOutput,
    JobsRange,
    ThreadsRange,
    EncodingNames,
    NewlineNames,
    UnknownOption,
    NoBook,
    SeveralBooksNeedFolder,
    StandardOutputIsNoBook,
    NoStandardInput,
    FolderWithTarget,
    StandardOutputTakesOneBook,
    ListNeedsFile,
    BaseNeedsFolder,
    ReportNeedsFile,
    MergeNeedsReports,
    BaseGoesWithList,
    ListNamesTheBooks,
    ShardFormat,
    ShardNeedsArrayTask,
    ShardNeedsConsecutiveIds,
    ShardTaskOutsideArray,
    ChineseNeedsConfig,
    ChineseNotConfig,
    SplitNames,
    SplitToStandardOutput,
    Usage,
    UsageHint,
    // Why a book failed, after its name (and the dialog's message where there is one).
    NoWorkRoot,
    NoSuchFile,
    IsAFolder,
    NotAnArchive,
    EmptyFile,
    ArchiveCutShort,
    TooLarge,
    NoPackageDocument,
    NoText,
    TargetIsSource,
    TargetIsArchive,
    NoOutputFolder,
    StandardOutputFailed,
    NotUtf8Path,
    ReplacedCharacters,
    NotEncodable,
    SplitTargetExists,
    MissingDictionary,
    BadDictionary,
    UnknownChineseConfig,
    ChineseFailed,
    CannotStartProcess,
    ProcessEndedBySignal,
    ConversionFailed,
    // A chapter left out.
    ChapterTitle,
    DamagedChapter,
    MissingChapter,
    // A library named by a list, and the reports of its runs.
    ListIsFolder,
    CannotReadList,
    OutsideBase,
    NoBooksInList,
    TargetBusy,
    ReportIncomplete,
    CannotWriteReport,
    ReportPathNotUtf8,
    ReportFolderMissing,
    ReportIsFolder,
    ReportCannotOpen,
    CannotReadReport,
    NotAReportLine,
    MergedBooks,
    MergedLostChapters,
    MergedFailedSkippedUnfinished,
    MergedMissingFromReports,
    MergedFigures,
    MergedFailures,
    MergedUnfinished,
    MergedMissing,
    // The run.
    NoBooksFound,
    Renamed,
    Progress,
    SummaryConverted,
    SummaryWithLostChapters,
    SummaryFailed,
    SummarySkipped,
    SummaryBusy,
    SummaryEnd,
};

struct CliTextEntry {
    CliText id;
    Translation<std::string_view> text;
};

// The catalogue, one entry per CliText in declaration order.
std::span<const CliTextEntry> CommandLineCatalogue();

// A text in the language (Chinese where the English one is missing), UTF-8, its placeholders
// filled in.
std::string Say(CliText id, UiLanguage language, std::initializer_list<std::string_view> arguments = {});
