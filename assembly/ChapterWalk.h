#pragma once
// A book's chapters one at a time, in reading order, for callers that want them apart.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assembly/BookResult.h"
#include "assembly/ConvertOptions.h"

struct WalkedChapter {
    std::size_t index = 0;  // the entry's position in the spine
    std::u16string href;    // its manifest item's href, as the package document writes it
    // The navigation's first label for its file (fragment ignored), else the text of the chapter's
    // first heading (h1 to h6, on one line); empty when neither is there.
    std::u16string title;
    std::u16string text;  // its plain text, CR LF line ends; may be empty
    // Where a top-level entry of the table of contents starts at this chapter: that entry's label.
    std::optional<std::u16string> topLevelEntry;
};

// Opens the book at construction (unpacked whole; options.form and the blocks play no part), then
// gives every spine entry that the book text has, including those whose text is empty: joining
// text + CR LF CR LF over them all gives ConvertBook's text without the two blocks. Each Next()
// converts one chapter. The walk may be dropped at any point; its work folder goes with it.
class ChapterWalk {
public:
    ChapterWalk(std::u16string_view source, const ConvertOptions& options);
    ~ChapterWalk();
    ChapterWalk(const ChapterWalk&) = delete;
    ChapterWalk& operator=(const ChapterWalk&) = delete;

    // The next chapter; nothing at the end, when the book did not open, once stopped, or when a
    // chapter does not fit in memory (then NoText).
    std::optional<WalkedChapter> Next();
    // How many chapters Next() gives in all (0 when the book did not open).
    std::size_t Count() const;
    // The information and title blocks that options ask for, as the book text begins with them;
    // empty when the book did not open.
    std::u16string Head();
    // NotOpened (with the problem) when the book did not open; Stopped once the stop check asked
    // for it; otherwise Converted, or NoText when no chapter gave text (final once Next() gave
    // nothing). lostChapters are known from the start; chapters and characters count what Next()
    // gave so far (characters with CR LF CR LF after each).
    const BookResult& Result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
