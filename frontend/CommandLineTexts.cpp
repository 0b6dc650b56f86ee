/*
 * Holds the texts of the command line in Chinese and English and hands one out in the language
 * asked for, with its arguments filled in. The texts stand in one constant table, ordered as
 * CliText declares its values, so that the number of an id is also its place and Say needs no
 * search. A check at compile time ties the table to the enumeration, and a text that is added,
 * moved or removed must change in both. Nothing here is altered at run time, so calls need no
 * order among themselves.
 */
#include "frontend/CommandLineTexts.h"

#include <cstddef>
#include <iterator>

namespace {

using T = CliText;

// One string made of adjacent literals: each piece carries its own \n, and a piece without it
// would run into the next line. An option and its padding fill 25 characters, so that the
// descriptions line up: "  -j, --jobs N" takes 14 and is followed by 11 spaces. The limits 1 to
// 256 and 1 to 8 are written out here, while the messages JobsRange and ThreadsRange receive
// theirs as %1; a changed limit therefore has to be corrected in both usage texts by hand.
constexpr std::string_view kChineseUsage =
    "用法: plainleaf-cli [选项] BOOK.epub [OUT.txt | -]\n"
    "      plainleaf-cli [选项] -o DIR BOOK.epub|FOLDER...\n"
    "      plainleaf-cli [选项] --list FILE [--shard K/N|auto] [--base DIR] -o DIR\n"
    "      plainleaf-cli --merge-reports REPORT... [--list FILE]\n"
    "\n"
    "把 EPUB 电子书转换为一个文本文件（默认 UTF-16LE，带字节序标记，CR LF 换行）。\n"
    "目标为 - 时文本写到标准输出（默认 UTF-8，无标记，LF 换行）。\n"
    "文件夹里的 .epub 文件（含子文件夹）逐一转换；用 -o DIR 时在 DIR 下保持同样的子文件夹。\n"
    "\n"
    "  -o, --output-dir DIR   每本书在 DIR 中写一个同名 .txt 文件（同名的书依次改为 \"名 (2).txt\"）\n"
    "  -j, --jobs N           同时转换 N 本书（1 到 256，默认为处理器个数）\n"
    "  --threads N            每本书最多用 N 个线程（1 到 8，默认为处理器个数除以同时转换的书数；小书用得更少）\n"
    "  --update               文本已存在且比书新时跳过这本书\n"
    "  --force                允许覆盖已有的 EPUB（ZIP 归档）文件；书本身永远不会被覆盖\n"
    "  --encoding ENC         utf-16le、utf-8、utf-8-bom、utf-16be、gb18030、gbk 或 big5\n"
    "                         （gbk 和 big5 无法表示的字符写成 ?，并报告个数）\n"
    "  --strict-encoding      有字符无法用所选编码表示时这本书算失败，不写出文本\n"
    "  --newline NL           crlf 或 lf\n"
    "  --chinese CONF         简繁转换（OpenCC）：s2t、t2s、s2tw、tw2s、s2twp、tw2sp、\n"
    "                         s2hk、hk2s、t2tw 或 t2hk；转换章节、章节标题和书籍信息\n"
    "  --split chapters|toc   每章一个文本（toc：目录的每个顶层条目一个），写进以书命名的新文件夹\n"
    "  --book-info            导出书籍信息（默认）\n"
    "  --no-book-info         不导出书籍信息\n"
    "  --chapter-titles       导出章节标题\n"
    "  --no-chapter-titles    不导出章节标题（默认）\n"
    "  --speed                速度优先\n"
    "  --accuracy             精度优先\n"
    "                         （默认：1 MB 及以上的书速度优先，更小的精度优先）\n"
    "  --list FILE            转换 FILE 中列出的书（每行一本；- 为标准输入），按路径排序，每本一次\n"
    "  --list0 FILE           同上，书名以 NUL 分隔（如 find 的 print0 输出）\n"
    "  --base DIR             与 -o DIR 同用：书单中的书在 DIR 下保持相对于 DIR 的子文件夹\n"
    "                         （默认：所有书共同所在的最深文件夹）\n"
    "  --shard K/N            只转换排序后位置模 N 等于 K 的书（0 <= K < N）；目标名按整个书单决定\n"
    "  --shard auto           K 与 N 取自 Slurm 作业数组（SLURM_ARRAY_TASK_ID 等）\n"
    "  --report FILE          每本书结束时向 FILE 追加一行 JSON（书、目标、结果、原因、数字）\n"
    "  --merge-reports        合并 REPORT...：总数、失败的书、书单中报告未提及的书\n"
    "  -q, --quiet            不显示进度和汇总\n"
    "  -h, --help             显示本帮助\n"
    "  --version              显示版本\n"
    "\n"
    "退出码：0 全部转换成功，1 有书转换失败，2 命令行有误，3 有书缺少章节（没有书失败），\n"
    "130/143 被 Ctrl-C（SIGINT）或 SIGTERM 中止。\n";

// Says the same as the Chinese text, option for option and in the same order; no check compares
// the two, so an edit to one has to be carried over to the other. Longer descriptions go on in
// lines that begin with 25 spaces. Of ten books, --shard 1/4 takes those at places 1, 5 and 9,
// since each leaves 1 when divided by 4. The exit codes 130 and 143 follow the shell's custom of
// 128 plus the signal's number: 2 for SIGINT, 15 for SIGTERM.
constexpr std::string_view kEnglishUsage =
    "Usage: plainleaf-cli [options] BOOK.epub [OUT.txt | -]\n"
    "       plainleaf-cli [options] -o DIR BOOK.epub|FOLDER...\n"
    "       plainleaf-cli [options] --list FILE [--shard K/N|auto] [--base DIR] -o DIR\n"
    "       plainleaf-cli --merge-reports REPORT... [--list FILE]\n"
    "\n"
    "Turns an EPUB e-book into one text file (by default UTF-16LE with a byte-order mark, CR LF).\n"
    "The target - writes the text to standard output (by default UTF-8 without mark, LF).\n"
    "The .epub files of a folder (sub-folders included) are converted one by one; with -o DIR the\n"
    "sub-folders are mirrored below DIR.\n"
    "\n"
    "  -o, --output-dir DIR   one .txt file of the same name per book in DIR (books of the same\n"
    "                         name get \"Name (2).txt\" and so on)\n"
    "  -j, --jobs N           N books at once (1 to 256; default: the number of processors)\n"
    "  --threads N            each book on at most N threads (1 to 8; default: the processors\n"
    "                         divided by the books converted at once; a small book takes fewer)\n"
    "  --update               skip a book whose text exists and is newer than the book\n"
    "  --force                allow an existing EPUB (ZIP archive) to be written over; the book\n"
    "                         itself never is\n"
    "  --encoding ENC         utf-16le, utf-8, utf-8-bom, utf-16be, gb18030, gbk or big5\n"
    "                         (what gbk and big5 cannot hold is written as ?, and counted)\n"
    "  --strict-encoding      a book with a character the encoding cannot hold fails, and no text\n"
    "                         is written\n"
    "  --newline NL           crlf or lf\n"
    "  --chinese CONF         Simplified-Traditional conversion (OpenCC): s2t, t2s, s2tw, tw2s,\n"
    "                         s2twp, tw2sp, s2hk, hk2s, t2tw or t2hk; of the chapters, the chapter\n"
    "                         titles and the book information\n"
    "  --split chapters|toc   a text per chapter (toc: per top-level entry of the table of\n"
    "                         contents), in a new folder named after the book\n"
    "  --book-info            the book information at the head (default)\n"
    "  --no-book-info         no book information\n"
    "  --chapter-titles       the chapter titles at the head\n"
    "  --no-chapter-titles    no chapter titles (default)\n"
    "  --speed                speed first\n"
    "  --accuracy             accuracy first\n"
    "                         (default: speed first for books of 1 MB or more, else accuracy first)\n"
    "  --list FILE            convert the books FILE lists (one a line; - for standard input), sorted\n"
    "                         by path, each once\n"
    "  --list0 FILE           the same, the names separated by NUL (as find's print0 writes them)\n"
    "  --base DIR             with -o DIR: the listed books keep their sub-folders from DIR below DIR\n"
    "                         (default: the deepest folder that holds them all)\n"
    "  --shard K/N            only the books whose place in the sorted list is K modulo N\n"
    "                         (0 <= K < N); the targets are named by the whole list\n"
    "  --shard auto           K and N from the Slurm job array (SLURM_ARRAY_TASK_ID and the others)\n"
    "  --report FILE          one JSON line per book appended to FILE when it ends (book, target,\n"
    "                         outcome, cause, figures)\n"
    "  --merge-reports        merge REPORT...: the totals, the books that failed, the books of the\n"
    "                         list that no report names\n"
    "  -q, --quiet            no progress and no summary\n"
    "  -h, --help             show this help\n"
    "  --version              show the version\n"
    "\n"
    "Exit codes: 0 every book converted, 1 a book failed, 2 a wrong command line, 3 books lost\n"
    "chapters (none failed), 130/143 stopped by Ctrl-C (SIGINT) or SIGTERM.\n";

// Each entry is an id, then the Chinese and the English text. Placeholders are numbered so that a
// language can put them in its own order: in ShardTaskOutsideArray the Chinese text names %3
// before %2. Some texts are pieces that continue one another, so their leading comma, space or
// bracket matters: SummaryConverted with 5, SummaryFailed with 1 and SummaryEnd read "5 converted,
// 1 failed." Each piece counts its placeholders from %1 again. Apart from the usage and its hint,
// the texts have no line end, which is left to whoever prints them.
constexpr CliTextEntry kCatalogue[] = {
    {T::NeedsFolder, {"%1 需要一个文件夹", "%1 needs a folder"}},
    {T::OutputFolderIsStandardOutput,
     {"-o 需要一个文件夹；-（标准输出）只能容纳一本书的文本",
      "-o needs a folder; - (standard output) holds one book's text only"}},
    {T::JobsRange, {"-j 需要同时转换的书数，从 1 到 %1", "-j needs a number of books at once from 1 to %1"}},
    {T::ThreadsRange,
     {"--threads 需要每本书的线程数，从 1 到 %1", "--threads needs a number of threads per book from 1 to %1"}},
    {T::EncodingNames,
     {"--encoding 需要 utf-16le、utf-8、utf-8-bom、utf-16be、gb18030、gbk 或 big5",
      "--encoding needs utf-16le, utf-8, utf-8-bom, utf-16be, gb18030, gbk or big5"}},
    {T::NewlineNames, {"--newline 需要 crlf 或 lf", "--newline needs crlf or lf"}},
    {T::UnknownOption, {"未知的选项 %1", "unknown option %1"}},
    {T::NoBook, {"没有给出书", "no book given"}},
    {T::SeveralBooksNeedFolder, {"几本书需要 -o DIR", "several books need -o DIR"}},
    {T::StandardOutputIsNoBook,
     {"- 表示标准输出，即文本的去处；书必须是一个文件",
      "- names standard output, where the text goes; a book must be a file"}},
    {T::NoStandardInput,
     {"不能从标准输入读书：请给出 EPUB 文件", "a book cannot be read from standard input: name an EPUB file"}},
    {T::FolderWithTarget,
     {"文件夹 %1 里的书各写一个文本：不能指定 OUT.txt，请用 -o DIR",
      "the books in the folder %1 get a text each: OUT.txt cannot be given, use -o DIR"}},
    {T::StandardOutputTakesOneBook,
     {"标准输出只能容纳一本书的文本：- 只能用于一本书",
      "standard output holds one book's text: - is for one book only"}},
    {T::ListNeedsFile, {"%1 需要一个文件（- 为标准输入）", "%1 needs a file (- for standard input)"}},
    {T::BaseNeedsFolder, {"--base 需要一个文件夹", "--base needs a folder"}},
    {T::ReportNeedsFile, {"--report 需要一个文件", "--report needs a file"}},
    {T::MergeNeedsReports, {"--merge-reports 需要要合并的报告", "--merge-reports needs the reports to merge"}},
    {T::BaseGoesWithList,
     {"--base 与 --list 和 -o DIR 同用：书单中的书的文件夹从那里起在 DIR 下照样建立",
      "--base goes with --list and -o DIR: the listed books' folders are mirrored below DIR from there"}},
    {T::ListNamesTheBooks,
     {"--list 已经列出了书：不要另外给出书或 OUT.txt", "--list names the books: give no book or OUT.txt besides it"}},
    {T::ShardFormat,
     {"--shard 需要 K/N，N 至少为 1，K 从 0 到 N-1（或 auto），而不是 %1",
      "--shard needs K/N with N at least 1 and K from 0 to N-1 (or auto), not %1"}},
    {T::ShardNeedsArrayTask,
     {"--shard auto 需要 Slurm 作业数组的任务（SLURM_ARRAY_TASK_ID、SLURM_ARRAY_TASK_MIN 和 SLURM_ARRAY_TASK_COUNT "
      "没有全部设置）",
      "--shard auto needs a Slurm job array task (SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and "
      "SLURM_ARRAY_TASK_COUNT are not all set)"}},
    {T::ShardNeedsConsecutiveIds,
     {"--shard auto 需要连续的任务号（--array=0-N），而不是步长 %1",
      "--shard auto needs an array of consecutive task ids (--array=0-N), not a step of %1"}},
    {T::ShardTaskOutsideArray,
     {"--shard auto：任务 %1 不是从 %3 起的 %2 个数组任务之一（是不是 1,5,7 这样的任务号列表？）",
      "--shard auto: task %1 is not one of the array's %2 tasks from %3 (is it a list of ids such as 1,5,7?)"}},
    {T::ChineseNeedsConfig, {"--chinese 需要以下之一：%1", "--chinese needs one of %1"}},
    {T::ChineseNotConfig, {"；而不是 %1", "; not %1"}},
    {T::SplitNames, {"--split 需要 chapters 或 toc", "--split needs chapters or toc"}},
    {T::SplitToStandardOutput,
     {"--split 写出一个文本文件夹，标准输出（-）无法容纳",
      "--split writes a folder of texts, which standard output (-) cannot hold"}},
    {T::Usage, {kChineseUsage, kEnglishUsage}},
    {T::UsageHint, {"用 plainleaf-cli --help 查看用法。\n", "Run plainleaf-cli --help for the usage.\n"}},
    {T::NoWorkRoot, {"无法创建工作文件夹 %1", "Cannot make the work folder %1"}},
    {T::NoSuchFile, {"没有这个文件", "No such file"}},
    {T::IsAFolder, {"这是一个文件夹", "It is a folder"}},
    {T::NotAnArchive,
     {"这个文件不是 ZIP 归档（EPUB 书是 ZIP 归档）", "The file is not a ZIP archive (an EPUB book is one)"}},
    {T::EmptyFile, {"这个文件是空的", "The file is empty"}},
    {T::ArchiveCutShort,
     {"ZIP 归档不完整：文件被截断或已损坏", "The ZIP archive is incomplete: the file is cut short or damaged"}},
    {T::TooLarge, {"解压后的大小超过一本书的上限", "Unpacked, it is larger than a book may be"}},
    {T::NoPackageDocument, {"书中没有包文件（.opf）", "The book has no package document (.opf)"}},
    {T::NoText, {"书中没有可以转换的文本", "The book has no text to convert"}},
    {T::TargetIsSource,
     {"目标 %1 就是这本书本身：不会把文本写在书上",
      "The target %1 is the book itself: no text is written over the book"}},
    {T::TargetIsArchive,
     {"目标 %1 是一个 ZIP 归档（EPUB），不会覆盖它；转换几本书请用 -o DIR，确要覆盖请加 --force",
      "The target %1 is a ZIP archive (an EPUB) and is not written over; several books take -o DIR, and --force "
      "writes over it all the same"}},
    {T::NoOutputFolder, {"输出文件夹不存在：%1", "The output folder does not exist: %1"}},
    {T::StandardOutputFailed, {"写入标准输出失败：%1", "Writing to standard output failed: %1"}},
    {T::NotUtf8Path, {"路径不是有效的 UTF-8，无法处理：%1", "The path is not valid UTF-8 and cannot be used: %1"}},
    {T::ReplacedCharacters,
     {"有 %1 个字符无法用 %2 表示，已写成 ?", "%1 characters cannot be written in %2 and became ?"}},
    {T::NotEncodable,
     {"书中有 %1 无法表示的字符，按 --strict-encoding 没有写出文本",
      "The book has characters that %1 cannot hold; with --strict-encoding no text is written"}},
    {T::SplitTargetExists,
     {"目标 %1 已存在：每章一个文本时写出一个新文件夹，不会覆盖已有的文件或文件夹",
      "The target %1 exists: a text per chapter goes into a new folder, and no file or folder there is written over"}},
    {T::MissingDictionary,
     {"找不到简繁转换的词典文件 %1", "The dictionary of the Simplified-Traditional conversion is missing: %1"}},
    {T::BadDictionary,
     {"简繁转换的词典文件无法读取：%1", "The dictionary of the Simplified-Traditional conversion cannot be read: %1"}},
    {T::UnknownChineseConfig, {"没有这种简繁转换：%1", "No such Simplified-Traditional conversion: %1"}},
    {T::ChineseFailed, {"无法进行简繁转换", "The Simplified-Traditional conversion cannot be done"}},
    {T::CannotStartProcess, {"无法启动转换进程", "Cannot start a conversion process"}},
    {T::ProcessEndedBySignal, {"转换进程异常结束（信号 %1）", "The conversion process ended abnormally (signal %1)"}},
    {T::ConversionFailed, {"转换失败", "The conversion failed"}},
    {T::ChapterTitle, {"%1：", "%1: "}},
    {T::DamagedChapter,
     {"书中 %1 的数据已损坏，这一章没有转换", "the data of %1 in the book is damaged; this chapter is not converted"}},
    {T::MissingChapter, {"书中缺少 %1，这一章没有转换", "the book lacks %1; this chapter is not converted"}},
    {T::ListIsFolder,
     {"书单 %1 是一个文件夹：--list 需要一个每行一本书的文件",
      "The list %1 is a folder: --list needs a file with one book a line"}},
    {T::CannotReadList, {"无法读取书单 %1", "Cannot read the list %1"}},
    {T::OutsideBase,
     {"这本书不在 --base 文件夹 %1 之内，不知道它的文本该写到哪里",
      "The book is not inside the --base folder %1: where its text would go is not known"}},
    {T::NoBooksInList, {"书单里没有书：%1", "no books in the list %1"}},
    {T::TargetBusy,
     {"目标 %1 正由另一个进程写入，这本书交给它",
      "The target %1 is being written by another process, which the book is left to"}},
    {T::ReportIncomplete,
     {"无法写入报告 %1：报告从这本书起不完整", "cannot write the report %1: it is incomplete from this book on"}},
    {T::CannotWriteReport, {"无法写入报告 %1：%2", "cannot write the report %1: %2"}},
    {T::ReportPathNotUtf8, {"路径不是有效的 UTF-8", "the path is not valid UTF-8"}},
    {T::ReportFolderMissing, {"文件夹 %1 不存在", "the folder %1 does not exist"}},
    {T::ReportIsFolder, {"这是一个文件夹", "it is a folder"}},
    {T::ReportCannotOpen, {"无法打开这个文件", "the file cannot be opened"}},
    {T::CannotReadReport, {"无法读取报告 %1", "cannot read the report %1"}},
    {T::NotAReportLine, {"%1 第 %2 行不是报告行，已略过", "%1, line %2, is not a report line and is passed over"}},
    {T::MergedBooks, {"报告中共 %1 本书：已转换 %2 本", "%1 books in the reports: %2 converted"}},
    {T::MergedLostChapters, {"（其中 %1 本缺少章节）", " (%1 of them lacking chapters)"}},
    {T::MergedFailedSkippedUnfinished,
     {"，失败 %1 本，跳过 %2 本（文本比书新），未完成 %3 本",
      ", %1 failed, %2 skipped (text newer than the book), %3 unfinished"}},
    {T::MergedMissingFromReports, {"；清单中有 %1 本没有出现在任何报告里", "; %1 books of the list are in no report"}},
    {T::MergedFigures,
     {"共 %1 章，%2 个字符，%3 字节，转换用时 %4 秒。", "%1 chapters, %2 characters, %3 bytes, %4 s converting."}},
    {T::MergedFailures, {"失败的书：", "Books that failed:"}},
    {T::MergedUnfinished, {"未完成的书：", "Books not finished:"}},
    {T::MergedMissing, {"没有出现在任何报告里的书：", "Books in no report:"}},
    {T::NoBooksFound, {"没有找到 EPUB 文件（*.epub）", "no EPUB files (*.epub) found"}},
    {T::Renamed,
     {"%1 -> %2（本次已写出同名文本，改用此名）", "%1 -> %2 (a text of the same name was written in this run)"}},
    {T::Progress, {"[%1/%2] 失败 %3 本，用时 %4 秒", "[%1/%2] %3 failed, %4 s"}},
    {T::SummaryConverted, {"已转换 %1 本", "%1 converted"}},
    {T::SummaryWithLostChapters, {"（其中 %1 本缺少章节）", " (%1 of them lacking chapters)"}},
    {T::SummaryFailed, {"，失败 %1 本", ", %1 failed"}},
    {T::SummarySkipped, {"，跳过 %1 本（文本比书新）", ", %1 skipped (text newer than the book)"}},
    {T::SummaryBusy, {"，另有 %1 本的文本正由其他进程写入", ", %1 more whose texts other processes are writing"}},
    {T::SummaryEnd, {"。", "."}},
};

// True when entry i has the id with the number i for the whole table and the table ends with the
// last id. It is constexpr so that the assertion below can call it during compilation. An entry
// left out in the middle shows up at its own place: without NoBook, number 7, the entry
// SeveralBooksNeedFolder with number 8 would stand at index 7, and the answer would be false.
constexpr bool InDeclarationOrder() {
    // This comparison is what the id in each entry is for, as Say goes by position and does not
    // look at it. If the entries for JobsRange and ThreadsRange changed places, index 2 would hold
    // id 3 and the loop would stop there. Without the test, a wrong -j would be answered with the
    // message about --threads. A second entry for the same id fails too, since one id cannot equal
    // two positions.
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i)
        if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
    // The loop sees only entries that exist, so a table that lacks its last ones would pass it;
    // comparing the sizes catches that. The values count from zero, so the last one plus one is
    // the number of texts. SummaryEnd stands here as the last value declared: when another text is
    // declared after it, that one has to take its place in this line, or the comparison no longer
    // covers the end of the enumeration.
    return static_cast<std::size_t>(CliText::SummaryEnd) + 1 == std::size(kCatalogue);
}
// Say indexes the table without a bounds check and relies on this assertion for finding the right
// text. A mismatch stops the build with this message instead of showing a wrong sentence to a
// user, and the check costs nothing at run time. It also requires the table to remain a constant
// expression, so its entries have to be built from values known at compile time, such as string
// literals.
static_assert(InDeclarationOrder(), "one entry per CliText, in the order of its declaration");

}  // namespace

// Gives a view of the table itself, not a copy. The table lives as long as the program, so the
// span and the texts it leads to can be kept, and the caller owns and frees nothing. The texts
// come as they are written above, with placeholders such as %1 still in them and both languages
// side by side. The position of an entry in the span equals the number of its id.
std::span<const CliTextEntry> CommandLineCatalogue() { return kCatalogue; }

// Arguments go by position: the first one fills %1, the second %2. JobsRange in English with the
// argument "256" becomes "-j needs a number of books at once from 1 to 256". They are string
// views, so a number has to be turned into text by the caller, and that text must stay alive until
// the call returns. The result is a string of its own. A text without placeholders, such as
// NoBook, is asked for with an empty list.
std::string Say(CliText id, UiLanguage language, std::initializer_list<std::string_view> arguments) {
    // The id becomes an index, the language picks one of the entry's two texts, and the arguments
    // are filled in last, so a placeholder's number means the same argument in both languages. For
    // NoBook the index is 7 and the English text is "no book given". The index is used as it
    // comes, so id must be a declared value of CliText; a number cast to that type from elsewhere
    // could point outside the table.
    return FormatText(kCatalogue[static_cast<std::size_t>(id)].text.In(language), arguments);
}
