#include "assembly/ExtractionProgress.h"

#include <algorithm>

#include "text/PathText.h"

namespace {

bool EndsWith(std::u16string_view text, std::u16string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Files that locating and reading the package document may read.
bool MayBePackageFile(std::u16string_view key) {
    return EndsWith(key, u".opf") || EndsWith(key, u".ncx") || EndsWith(key, u"container.xml") ||
           EndsWith(key, u"encryption.xml");
}

}  // namespace

bool ExtractionProgress::MayFollow(std::uint64_t archiveBytes) { return archiveBytes >= kMinArchiveBytes; }

bool ExtractionProgress::Follows(std::int32_t members, std::uint64_t archiveBytes) {
    // Members that are tiny even packed are not worth listing to learn their sizes.
    return MayFollow(archiveBytes) &&
           archiveBytes >= kMinAverageMemberBytes / 8 * static_cast<std::uint64_t>(std::max(members, 0));
}

void ExtractionProgress::Started(const std::u16string& workFolder, const std::vector<ArchiveItem>& members) {
    std::lock_guard lock(mutex_);
    folder_ = workFolder;
    started_ = true;
    changed_.notify_all();
    std::uint64_t bytes = 0;
    for (const ArchiveItem& member : members) bytes += member.uncompressedSize;
    // Files this small are written faster than anyone can be told of them: following them one by
    // one would cost more than reading them afterwards.
    if (bytes < kMinAverageMemberBytes * members.size()) {
        abandoned_ = true;
        return;
    }
    for (const ArchiveItem& member : members) {
        std::optional<std::u16string> key = ExtractionKey(member.name);
        if (!key) continue;  // never written
        // Short names (NAME~1.EXT) may stand for another name on some file systems.
        if (key->find(u'~') != std::u16string::npos) finalOnlyAtEnd_ = true;
        Writes& own = writes_[*key];
        own.last = std::max(own.last, member.index);
        own.size = member.uncompressedSize;
        if (MayBePackageFile(*key)) packageFilesEnd_ = std::max(packageFilesEnd_, member.index + 1);
        // Each folder on the way is made by this member too.
        for (std::size_t slash = key->rfind(u'/'); slash != std::u16string::npos && slash > 0;
             slash = key->rfind(u'/', slash - 1)) {
            Writes& folder = writes_[key->substr(0, slash)];
            folder.last = std::max(folder.last, member.index);
        }
    }
}

void ExtractionProgress::Progressed(std::int32_t done) {
    std::lock_guard lock(mutex_);
    done_ = done;
    if (finalOnlyAtEnd_) return;
    // Under the lock: a waiter that finds its position reached by itself may leave at once.
    for (Waiter* waiter : waiters_)
        if (waiter->position <= done_) waiter->reached.notify_one();
}

void ExtractionProgress::WakeEveryWaiter() {
    for (Waiter* waiter : waiters_) waiter->reached.notify_one();
}

void ExtractionProgress::Ended(bool complete) {
    std::unique_lock lock(mutex_);
    ended_ = true;
    complete_ = complete;
    changed_.notify_all();
    WakeEveryWaiter();
    // Every reader's waits now give false, so each of them stops soon.
    if (!complete) changed_.wait(lock, [this] { return readers_ == 0; });
}

bool ExtractionProgress::BeginReading() {
    std::lock_guard lock(mutex_);
    if (abandoned_ || (ended_ && !complete_)) return false;
    ++readers_;
    return true;
}

void ExtractionProgress::EndReading() {
    {
        std::lock_guard lock(mutex_);
        --readers_;
    }
    changed_.notify_all();
}

void ExtractionProgress::Abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
    WakeEveryWaiter();
}

std::optional<std::u16string> ExtractionProgress::WaitUntilStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_ || ended_ || abandoned_; });
    if (!started_ || abandoned_ || (ended_ && !complete_)) return std::nullopt;
    return folder_;
}

bool ExtractionProgress::WaitFor(std::int32_t position) {
    std::unique_lock lock(mutex_);
    auto settled = [&] { return abandoned_ || ended_ || (!finalOnlyAtEnd_ && done_ >= position); };
    if (!settled()) {
        Waiter self{position, {}};
        waiters_.push_back(&self);
        self.reached.wait(lock, settled);
        std::erase(waiters_, &self);
    }
    return !abandoned_ && (complete_ || !ended_);
}

bool ExtractionProgress::WaitForPackageFiles() {
    std::int32_t end;
    {
        std::lock_guard lock(mutex_);
        end = packageFilesEnd_;
    }
    return WaitFor(end);
}

std::optional<std::u16string> ExtractionProgress::KeyOf(std::u16string_view path) const {
    if (path.size() <= folder_.size() || path.substr(0, folder_.size()) != folder_ ||
        !IsPathSeparator(path[folder_.size()]))
        return std::nullopt;
    return ExtractionKey(path.substr(folder_.size() + 1));
}

bool ExtractionProgress::WaitUntilFinal(std::u16string_view path) {
    std::int32_t last;
    {
        std::lock_guard lock(mutex_);
        std::optional<std::u16string> key = KeyOf(path);
        if (!key) {
            last = INT32_MAX;  // only the end of the extraction settles it
        } else {
            auto it = writes_.find(*key);
            last = it == writes_.end() ? -1 : it->second.last;
        }
    }
    return WaitFor(last == INT32_MAX ? INT32_MAX : last + 1);
}

std::uint64_t ExtractionProgress::MemberSize(std::u16string_view path) const {
    std::lock_guard lock(mutex_);
    std::optional<std::u16string> key = KeyOf(path);
    if (!key) return 0;
    auto it = writes_.find(*key);
    return it == writes_.end() ? 0 : it->second.size;
}
