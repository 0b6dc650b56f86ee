#include "assembly/ConvertBookToFolder.h"

#include <chrono>
#include <cstdint>
#include <new>

#include "assembly/BookText.h"
#include "assembly/ChapterPlan.h"
#include "assembly/ChapterWalk.h"
#include "assembly/TextEncoder.h"
#include "platform/BusyIndicator.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/NativePath.h"
#include "text/PathText.h"
#include "text/Utf.h"

namespace {

constexpr std::u16string_view kSeparator = u"\r\n\r\n";
constexpr std::u16string_view kInformationFile = u"0000 书籍信息.txt";
constexpr std::size_t kMaxTitleBytes = 150;
constexpr std::u16string_view kHiddenPrefix = u".plainleaf-";
constexpr std::u16string_view kHiddenEnding = u".folder";

constexpr bool IsRefusedInNames(char16_t c) {
    return c < 0x20 || c == 0x7F || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' || c == u'\\' ||
           c == u'|' || c == u'?' || c == u'*';
}

constexpr bool IsLineSpace(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t'; }

// Whether anything but dots, spaces and the stand-ins for refused characters is left.
bool SaysSomething(std::u16string_view title) {
    return title.find_first_not_of(u". _\u3000") != std::u16string_view::npos;
}

// At most maxBytes of UTF-8, never half a surrogate pair.
std::u16string_view CutToBytes(std::u16string_view text, std::size_t maxBytes) {
    std::size_t bytes = 0, i = 0;
    while (i < text.size()) {
        const bool pair = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
        const std::size_t width = pair ? 4 : text[i] < 0x80 ? 1 : text[i] < 0x800 ? 2 : 3;
        if (bytes + width > maxBytes) break;
        bytes += width;
        i += pair ? 2 : 1;
    }
    return text.substr(0, i);
}

std::u16string SafeTitle(std::u16string_view title) {
    std::u16string safe;
    safe.reserve(title.size());
    for (char16_t c : title) {
        if (IsLineSpace(c)) c = u' ';
        else if (IsRefusedInNames(c)) c = u'_';
        if (c == u' ' && (safe.empty() || safe.back() == u' ')) continue;
        safe += c;
    }
    safe = std::u16string(CutToBytes(safe, kMaxTitleBytes));
    // A lone surrogate cannot be written in a name on Linux (UTF-8): it goes too.
    std::u16string whole;
    for (std::size_t i = 0; i < safe.size(); ++i) {
        if (IsHighSurrogate(safe[i]) && i + 1 < safe.size() && IsLowSurrogate(safe[i + 1])) {
            whole += safe[i];
            whole += safe[++i];
        } else if (!IsSurrogate(safe[i])) {
            whole += safe[i];
        }
    }
    while (!whole.empty() && (whole.back() == u' ' || whole.back() == u'.')) whole.pop_back();
    return SaysSomething(whole) ? whole : std::u16string();
}

// The folder the parts are written into until the book is done: hidden, beside the target, and
// new (never one that another run is filling). It is locked before it is made, so that a later
// run tells it from one whose writer died (RemoveStaleSplitFolders).
class HiddenFolder {
public:
    explicit HiddenFolder(std::u16string_view target) {
        // The time and this object's address tell apart the folders of runs and threads.
        const std::u16string parent(FolderOf(target));
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        const auto self = reinterpret_cast<std::uintptr_t>(this);
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::u16string name =
                std::u16string(kHiddenPrefix) +
                Utf8ToUtf16(std::to_string(ticks) + "-" + std::to_string(self) + "-" + std::to_string(attempt)) +
                std::u16string(kHiddenEnding);
            std::u16string candidate = parent.empty() ? name : JoinPath(parent, name);
            if (KindOfFile(candidate) != FileKind::Missing) continue;
            lock_ = FolderLock::TryLock(candidate);
            if (lock_ && CreateFolder(candidate)) path_ = std::move(candidate);
        }
    }
    // The folder goes first, then the lock with its file.
    ~HiddenFolder() {
        if (!path_.empty()) RemoveFolderTree(path_);
    }
    HiddenFolder(const HiddenFolder&) = delete;
    HiddenFolder& operator=(const HiddenFolder&) = delete;

    const std::u16string& Path() const { return path_; }
    bool MoveTo(std::u16string_view target) {
        if (!MoveFolderIntoPlace(path_, target)) return false;
        path_.clear();
        return true;
    }

private:
    std::unique_ptr<FolderLock> lock_;
    std::u16string path_;
};

struct PartsFailed {
    FileErrorCause cause;
};

// The parts of the book, each encoded and written as one file of the hidden folder.
class PartWriter {
public:
    PartWriter(const HiddenFolder& folder, const ConvertOptions& options) : folder_(folder), options_(options) {}

    void Write(std::u16string_view name, std::u16string_view text) {
        TextEncoder encoder(options_.form);
        std::string bytes(encoder.Mark());
        encoder.Encode(text, bytes);
        encoder.Finish(bytes);
        replaced_ += encoder.Replaced();
        if (options_.strictEncoding && encoder.Replaced()) throw TextNotEncodable{};
        characters_ += encoder.Characters();
        bytesWritten_ += bytes.size();
        // The hidden folder is new and the run's own: its files are written straight, and the
        // folder's rename makes them all visible at once.
        ExtractedFile file;
        if (!file.Create(JoinPath(folder_.Path(), name), names_) || !file.Write(bytes.data(), bytes.size()))
            throw PartsFailed{FileErrorCause::Generic};
        file.Close();
    }

    std::uint64_t replaced_ = 0, characters_ = 0, bytesWritten_ = 0;

private:
    const HiddenFolder& folder_;
    const ConvertOptions& options_;
    NativePathResolver names_;  // knows what the folder holds without reading it for every file
};

BookResult Failed(BookResult result, BookOutcome outcome, FileErrorCause cause) {
    result.outcome = outcome;
    result.fileCause = cause;
    result.characters = result.bytesWritten = 0;
    return result;
}

BookResult WriteParts(ChapterWalk& walk, std::u16string_view target, const ConvertOptions& options, SplitBy split) {
    HiddenFolder folder(target);
    if (folder.Path().empty()) return Failed(walk.Result(), BookOutcome::TargetError, FileErrorCause::AccessDenied);
    PartWriter writer(folder, options);
    const std::size_t digits = SplitNumberDigits(walk.Count());
    std::size_t number = 0;
    std::u16string title, text;
    bool started = false;
    auto flush = [&] {
        if (!text.empty()) writer.Write(SplitFileName(++number, digits, title), text);
        text.clear();
    };
    try {
        if (std::u16string head = walk.Head(); !head.empty() && (options.withBookInfo || options.withChapterTitles))
            writer.Write(kInformationFile, head);
        while (std::optional<WalkedChapter> chapter = walk.Next()) {
            const bool startsPart = split == SplitBy::Chapters || !started || chapter->topLevelEntry.has_value();
            if (startsPart) {
                flush();
                title = split == SplitBy::Chapters ? chapter->title : chapter->topLevelEntry.value_or(chapter->title);
                started = true;
            }
            if (IsBlankText(chapter->text)) continue;
            text += chapter->text;
            text += kSeparator;
        }
        if (walk.Result().outcome != BookOutcome::Converted) return walk.Result();
        flush();
    } catch (const TextNotEncodable&) {
        BookResult result = Failed(walk.Result(), BookOutcome::NotEncodable, FileErrorCause::None);
        result.replaced = writer.replaced_;
        return result;
    } catch (const PartsFailed& failed) {
        return Failed(walk.Result(), BookOutcome::TargetError, failed.cause);
    }
    if (KindOfFile(target) != FileKind::Missing || !folder.MoveTo(target))
        return Failed(walk.Result(), BookOutcome::TargetError, FileErrorCause::AccessDenied);
    BookResult result = walk.Result();
    result.characters = writer.characters_;
    result.bytesWritten = writer.bytesWritten_;
    result.replaced = writer.replaced_;
    return result;
}

}  // namespace

void RemoveStaleSplitFolders(std::u16string_view folder) {
    std::optional<std::vector<FolderEntry>> entries = ListFolder(folder);
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        const std::u16string& name = entry.name;
        if (!entry.isFolder || !name.starts_with(kHiddenPrefix) || !name.ends_with(kHiddenEnding)) continue;
        const std::u16string path = JoinPath(folder, name);
        // Held: a live run is filling it. Taken: its writer is gone.
        if (std::unique_ptr<FolderLock> lock = FolderLock::TryLock(path)) RemoveFolderTree(path);
    }
}

std::size_t SplitNumberDigits(std::size_t count) {
    std::size_t digits = 1;
    for (std::size_t n = count; n >= 10; n /= 10) ++digits;
    return std::max<std::size_t>(digits, 4);
}

std::u16string SplitFileName(std::size_t number, std::size_t digits, std::u16string_view title) {
    std::string digitsText = std::to_string(number);
    if (digitsText.size() < digits) digitsText.insert(0, digits - digitsText.size(), '0');
    std::u16string name = Utf8ToUtf16(digitsText);
    const std::u16string safe = SafeTitle(title);
    if (!safe.empty()) name += u" " + safe;
    return name + u".txt";
}

BookResult ConvertBookToFolder(std::u16string_view source, std::u16string_view folder, const ConvertOptions& options,
                               SplitBy split) {
    BusyScope busy;
    try {
        // A folder that exists already is the user's: it is never filled or replaced.
        if (KindOfFile(folder) != FileKind::Missing) {
            BookResult refused;
            refused.outcome = BookOutcome::TargetError;
            refused.fileCause = FileErrorCause::AccessDenied;
            return refused;
        }
        ChapterWalk walk(source, options);
        if (walk.Result().outcome == BookOutcome::NotOpened || walk.Result().outcome == BookOutcome::Stopped)
            return walk.Result();
        return WriteParts(walk, folder, options, split);
    } catch (const std::bad_alloc&) {
        BookResult result;
        result.outcome = BookOutcome::NoText;
        result.problem = BookProblem::NoText;
        return result;
    }
}
