#pragma once
// Which files of the work folder are final while the archive is still being unpacked into it, so
// that chapters can be converted as soon as their files are written.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "book/PrepareBook.h"

// A file is final when every member that could write it, or a folder on its way, has been
// written. Members are matched to paths by a key coarser than any file system's own matching
// (ASCII letters in either case, every other non-ASCII character alike, both separators), so
// that a file taken as final is never written again.
class ExtractionProgress : public ExtractionWatcher {
public:
    // Members that hold fewer bytes than this on average are not followed: every wait then gives
    // false at once, as after Abandon.
    static constexpr std::uint64_t kMinAverageMemberBytes = 8 * 1024;
    // An archive smaller than this is unpacked before anything is read: converting while it is
    // unpacked would gain less than the thread that unpacks it costs.
    static constexpr std::uint64_t kMinArchiveBytes = 256 * 1024;

    // Whether an archive of that size is followed at all; one that is not needs no thread of its
    // own for the extraction.
    static bool MayFollow(std::uint64_t archiveBytes);

    bool Follows(std::int32_t members, std::uint64_t archiveBytes) override;
    void Started(const std::u16string& workFolder, const std::vector<ArchiveItem>& members) override;
    void Progressed(std::int32_t done) override;
    void Ended(bool complete) override;

    // Waits for the extraction to start; its work folder, or nothing when it never starts, is
    // given up, or is not followed.
    std::optional<std::u16string> WaitUntilStarted();
    // Waits until the package document, the navigation file and the container's files are
    // final, wherever they lie. False when the extraction is given up meanwhile.
    bool WaitForPackageFiles();
    // Waits until the file at path (inside the work folder) is final. False when the extraction
    // is given up meanwhile.
    bool WaitUntilFinal(std::u16string_view path);
    // The size of the member last written at path; 0 when none is.
    std::uint64_t MemberSize(std::u16string_view path) const;
    // Every wait from now on gives false at once.
    void Abandon();

    // A reader of the folder: while one is registered, an extraction that is given up does not
    // return from Ended(false), after which its folder is removed (which some systems refuse for
    // files that are still open). BeginReading is false, and registers nothing, once the
    // extraction is given up or abandoned.
    bool BeginReading();
    void EndReading();

private:
    struct Writes {
        std::int32_t last = -1;  // position of the last member that writes the path or below it
        std::uint64_t size = 0;  // that member's size, when it writes the path itself
    };
    std::optional<std::u16string> KeyOf(std::u16string_view path) const;
    bool IsFinal(std::optional<std::u16string> key) const;
    bool WaitFor(std::int32_t position);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::u16string folder_;
    std::unordered_map<std::u16string, Writes> writes_;
    std::int32_t packageFilesEnd_ = 0;  // position after the last member that may be a package file
    std::int32_t done_ = 0;
    int readers_ = 0;
    // The threads waiting for a position, each woken alone once the extraction reaches it (most
    // members are waited for by no one, and a waiter for a later one need not wake).
    struct Waiter {
        std::int32_t position;
        std::condition_variable reached;
    };
    std::vector<Waiter*> waiters_;
    void WakeEveryWaiter();  // with mutex_ held
    bool started_ = false, ended_ = false, complete_ = false, abandoned_ = false;
    bool finalOnlyAtEnd_ = false;  // names that a file system may match in ways the key does not see
};
