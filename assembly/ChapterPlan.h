#pragma once
// Which file gives each spine entry its text, found once the book is unpacked; shared by the
// book text and the chapter walk.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/EpubBook.h"

class NativePathResolver;
class EncryptedFiles;

// Space, tab, line breaks, no-break and ideographic spaces: what a page of nothing shows.
bool IsBlankText(std::u16string_view text);

// A spine entry that keeps its place in the book text (it gets a separator).
struct SpineChapter {
    std::size_t spinePosition = 0;
    std::u16string href;      // its manifest item's href
    std::u16string textHref;  // the href of the item that gives its text; empty for a picture, a font, a sound
};

// Every such entry, in reading order. Entries that match no item, or an item without href, are
// left out.
std::vector<SpineChapter> ListSpineChapters(const EpubBook& book);

// The chapter file of an href; empty when there is none to read: no href, a file that is
// missing, or one that is encrypted.
std::u16string ChapterFile(const EpubBook& book, const std::u16string& href, NativePathResolver& names,
                           const EncryptedFiles& encrypted);

// The chapter file of each spine entry, in reading order, found before any is converted (so
// that the threads converting them share nothing but this list). An empty path stands for an
// entry that keeps its place but gives only its separator.
struct ChapterPlan {
    std::vector<SpineChapter> chapters;
    std::vector<std::u16string> paths;
    bool anyFile = false;                   // whether any path is left to read
    std::vector<std::u16string> lostHrefs;  // of entries whose file is not in the work folder
    // Once measured: each file's size, a measure of the memory its conversion takes (0 for an
    // empty path), and their sum, which bounds the text.
    std::vector<std::uint64_t> sizes;
    std::uint64_t fileBytes = 0;
};

ChapterPlan PlanChapters(const EpubBook& book);

// Fills in the plan's sizes, for the conversion that reads its files.
void MeasureChapterFiles(ChapterPlan& plan);

// The spine chapters whose file the book lacks, or whose data in the archive is damaged, each
// named by the navigation's label for its file where there is one.
std::vector<LostChapter> DescribeLostChapters(const EpubBook& book, const std::vector<std::u16string>& hrefs);

// The navigation's label for each chapter's file: the first entry in document order (the NCX's
// navPoints at any depth, else the EPUB 3 navigation document's links) whose target is that file,
// fragment ignored; empty when none is.
std::vector<std::u16string> ChapterTitles(const EpubBook& book, const std::vector<SpineChapter>& chapters);

// For each chapter, the label of the top-level navigation entry that starts at its file (the
// last in document order when several do), else nothing: where the table of contents' parts begin.
std::vector<std::optional<std::u16string>> TopLevelEntryStarts(const EpubBook& book,
                                                               const std::vector<SpineChapter>& chapters);
