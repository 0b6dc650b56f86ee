#include "assembly/ChapterPlan.h"

#include <algorithm>
#include <unordered_map>

#include "epub/ChapterPath.h"
#include "epub/EncryptedFiles.h"
#include "assembly/NavDocumentTitles.h"
#include "epub/NavigationTitles.h"
#include "epub/SpineItems.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "text/Ascii.h"
#include "text/PathText.h"

namespace {

// Finds a spine entry's manifest position: first at the expected position (the one after the
// last entry's), else the first item with that id. The index of first positions keeps spines
// that run against manifest order linear.
class ManifestLookup {
public:
    explicit ManifestLookup(const std::vector<ManifestItem>& items) : items_(items) {}

    // The manifest position of idref, or npos; the expected position moves on by one either way.
    std::size_t Find(const std::u16string& idref) {
        std::size_t found = npos;
        if (expected_ < items_.size() && items_[expected_].id == idref) {
            found = expected_;
        } else {
            if (firstPositions_.empty())
                for (std::size_t k = items_.size(); k-- > 0;) firstPositions_[items_[k].id] = k;
            auto it = firstPositions_.find(idref);
            if (it != firstPositions_.end()) found = expected_ = it->second;
        }
        ++expected_;
        return found;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    const std::vector<ManifestItem>& items_;
    std::size_t expected_ = 0;
    std::unordered_map<std::u16string, std::size_t> firstPositions_;
};

// A file's path as the book names it, for the user: relative to the work folder, '/' between
// folders, "." and ".." resolved; and the key under which every spelling of it compares equal
// (books made on Windows name their files in any letter case).
std::u16string MemberName(const EpubBook& book, const std::u16string& path) {
    std::string native = ToNativePath(path), folder = ToNativePath(book.workFolder);
    if (native.size() > folder.size() && native.compare(0, folder.size(), folder) == 0)
        native.erase(0, folder.size() + 1);
    std::u16string name = FromNativePath(native).value_or(path);
    std::replace(name.begin(), name.end(), u'\\', u'/');
    return name;
}

std::string MemberKey(const std::u16string& path) { return ToLowerAscii(ToNativePath(path)); }

// The first label of each file that the entries of the navigation file navFile lead to, by
// member key.
std::unordered_map<std::string, std::u16string> LabelsByFile(
    const std::u16string& navFile, std::vector<std::pair<std::u16string, std::u16string>> entries) {
    std::unordered_map<std::string, std::u16string> labels;
    for (auto& [src, label] : entries)
        labels.emplace(MemberKey(JoinPath(FolderOf(navFile), DecodeHref(src))), std::move(label));
    return labels;
}

std::string KeyOfHref(const EpubBook& book, const std::u16string& href) {
    return MemberKey(JoinPath(book.contentFolder, DecodeHref(href)));
}

}  // namespace

bool IsBlankText(std::u16string_view text) {
    return text.find_first_not_of(u" \t\r\n\u00A0\u3000") == std::u16string_view::npos;
}

std::vector<SpineChapter> ListSpineChapters(const EpubBook& book) {
    ManifestLookup lookup(book.manifest);
    SpineItems items(book);
    std::vector<SpineChapter> chapters;
    for (std::size_t i = 0; i < book.spineIdrefs.size(); ++i) {
        std::size_t k = lookup.Find(book.spineIdrefs[i]);
        if (k == ManifestLookup::npos || book.manifest[k].href.empty()) continue;
        std::size_t source = items.TextItem(k);
        chapters.push_back(
            {i, book.manifest[k].href, source == SpineItems::kBinary ? std::u16string() : book.manifest[source].href});
    }
    return chapters;
}

std::u16string ChapterFile(const EpubBook& book, const std::u16string& href, NativePathResolver& names,
                           const EncryptedFiles& encrypted) {
    if (href.empty()) return {};
    std::u16string path = ResolveChapterPath(book, href, names);
    if (!path.empty() && encrypted.Contains(path)) path.clear();
    return path;
}

ChapterPlan PlanChapters(const EpubBook& book) {
    NativePathResolver names;  // nothing changes the work folder while the chapters are read
    EncryptedFiles encrypted(book, names);
    ChapterPlan plan;
    plan.chapters = ListSpineChapters(book);
    for (const SpineChapter& chapter : plan.chapters) {
        const std::u16string& href = chapter.textHref;
        std::u16string path = ChapterFile(book, href, names, encrypted);
        if (!path.empty()) plan.anyFile = true;
        else if (!href.empty() && ResolveChapterPath(book, href, names).empty()) plan.lostHrefs.push_back(href);
        plan.paths.push_back(std::move(path));
    }
    return plan;
}

void MeasureChapterFiles(ChapterPlan& plan) {
    plan.sizes.clear();
    plan.fileBytes = 0;
    for (const std::u16string& path : plan.paths) {
        // The plan's paths are spelled as the file system spells them: no search for their letter case.
        const std::uint64_t size = path.empty() ? 0 : GetFileSizeOf(path, LetterCase::Exact).value_or(0);
        plan.sizes.push_back(size);
        plan.fileBytes += size;
    }
}

std::vector<LostChapter> DescribeLostChapters(const EpubBook& book, const std::vector<std::u16string>& hrefs) {
    std::vector<LostChapter> lost;
    if (hrefs.empty()) return lost;
    // The NCX's labels only, as the messages have always named them.
    const std::unordered_map<std::string, std::u16string> labels = LabelsByFile(book.navPath, NavigationEntries(book));
    std::unordered_map<std::string, bool> damaged;
    for (const std::u16string& member : book.damagedMembers)
        damaged[MemberKey(JoinPath(book.workFolder, member))] = true;
    for (const std::u16string& href : hrefs) {
        const std::u16string path = JoinPath(book.contentFolder, DecodeHref(href));
        const std::string key = MemberKey(path);
        auto label = labels.find(key);
        lost.push_back(
            {label == labels.end() ? std::u16string() : label->second, MemberName(book, path), damaged.count(key) > 0});
    }
    return lost;
}

std::vector<std::optional<std::u16string>> TopLevelEntryStarts(const EpubBook& book,
                                                               const std::vector<SpineChapter>& chapters) {
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    std::u16string navFile = book.navPath;
    if (!navFile.empty()) entries = NavigationEntries(book, true);
    else if (navFile = FindNavDocument(book); !navFile.empty()) entries = NavDocumentEntries(navFile, true);
    std::unordered_map<std::string, std::u16string> labels;
    for (auto& [src, label] : entries)
        labels[MemberKey(JoinPath(FolderOf(navFile), DecodeHref(src)))] = std::move(label);
    std::vector<std::optional<std::u16string>> starts;
    starts.reserve(chapters.size());
    for (const SpineChapter& chapter : chapters) {
        auto label = labels.find(KeyOfHref(book, chapter.href));
        starts.push_back(label == labels.end() ? std::nullopt : std::optional<std::u16string>(label->second));
    }
    return starts;
}

std::vector<std::u16string> ChapterTitles(const EpubBook& book, const std::vector<SpineChapter>& chapters) {
    std::unordered_map<std::string, std::u16string> labels;
    if (!book.navPath.empty()) {
        labels = LabelsByFile(book.navPath, NavigationEntries(book));
    } else if (std::u16string navDocument = FindNavDocument(book); !navDocument.empty()) {
        labels = LabelsByFile(navDocument, NavDocumentEntries(navDocument));
    }
    std::vector<std::u16string> titles;
    titles.reserve(chapters.size());
    for (const SpineChapter& chapter : chapters) {
        auto label = labels.find(KeyOfHref(book, chapter.href));
        titles.push_back(label == labels.end() ? std::u16string() : label->second);
    }
    return titles;
}
