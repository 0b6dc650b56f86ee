#pragma once
// The small archive interface that the extraction uses: minizip reads the directory and checks
// each member's local header; the data is read at its offset and inflated by libdeflate in one
// piece when it is small enough to hold, else streamed through zlib.
//
// Members are reached in central-directory order. A book is untrusted input: member data that
// overlaps another member's is refused, inflation stops at the declared size, and the total
// written for one archive is bounded.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveReader;

// Windows file attribute bits as the extraction records them.
enum : std::uint32_t {
    kAttributeReadOnly = 0x01,
    kAttributeHidden = 0x02,
    kAttributeSystem = 0x04,
    kAttributeDirectory = 0x10,
    kAttributeArchive = 0x20,
    kAttributeNormal = 0x80,
};

struct ArchiveItem {
    std::int32_t index = 0;  // for the request kArchiveMemberCount: the member count
    std::u16string name;     // as stored; '/' and '\' kept
    std::uint32_t attributes = 0;
    std::time_t writeTime = 0;  // also stands for access and creation time
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t crc = 0;  // of the uncompressed data, as the central directory records it
};

// The most that the extraction of one book may write: a book that unpacks to more is an attack.
inline constexpr std::uint64_t kMaxBookBytes = 4ull << 30;

// Opens an archive by path; every member is extracted below rootFolder (a folder that exists).
// Nothing when the file cannot be opened, has no end record, spans disks, or its directory does
// not fit the file. The members may write maxBytes at most, and no more than the free space of
// rootFolder's file system less a margin. The process's current folder plays no part: several
// books may be unpacked at once on threads of one process.
ArchiveReader* OpenArchive(std::u16string_view path, std::u16string_view rootFolder,
                           std::uint64_t maxBytes = kMaxBookBytes);

// The index that asks GetArchiveItem for the member count rather than a member.
inline constexpr std::int32_t kArchiveMemberCount = -1;

// Index kArchiveMemberCount: the member count in item.index. 0..count-1: that member's
// description. Fails (item unchanged) for any other index and for a member that cannot be read
// or extracted.
bool GetArchiveItem(ArchiveReader* reader, std::int32_t index, ArchiveItem& item);

// Every member's index, name, attributes and sizes as the central directory gives them (no
// time), read quickly: without the checks that GetArchiveItem makes, so that members it refuses
// are listed too. The list ends early at a directory entry that cannot be read, as no later
// member can be reached.
std::vector<ArchiveItem> ListArchiveItems(ArchiveReader* reader);

// Writes member index as the file fileName (relative to rootFolder), or creates the
// folder of a folder member below rootFolder. Unsafe names are skipped (false).
bool ExtractArchiveItem(ArchiveReader* reader, std::int32_t index, std::u16string_view fileName);

enum class ExtractAllOutcome { Complete, Stopped, BudgetExhausted };

// Every member written as GetArchiveItem and ExtractArchiveItem, called for each index in turn,
// would write it, with the data of several members read and inflated at once on up to `threads`
// threads, the calling one among them. The members take their effects in directory order: each
// one's description is read, its folders made and its file created in that order, and a member
// that would write a file or folder where an earlier one is still being written (or might be,
// through another spelling) waits until that one is done. The work folder thus ends as it would
// one member after the other, and the budget holds across the threads. stop() is asked before
// each member; progressed(done) is called one call at a time, done growing, when every member
// before position done has been written as far as it could be. Ends early when stop() says so
// or the budget is used up; the members already begun are finished first.
ExtractAllOutcome ExtractAllArchiveItems(ArchiveReader* reader, unsigned threads, const std::function<bool()>& stop,
                                         const std::function<void(std::int32_t)>& progressed);

// True once the archive has used up its byte budget: the book is not to be trusted further.
bool ArchiveBudgetExhausted(const ArchiveReader* reader);

// The names (as stored) of the members that ExtractArchiveItem found damaged so far: data that
// fails its CRC or cannot be inflated. Their files are removed rather than left in part.
std::vector<std::u16string> DamagedArchiveItems(const ArchiveReader* reader);

void CloseArchive(ArchiveReader* reader);

// Creates every folder of relativePath below baseFolder (which ends with a separator), parents first.
void CreateFolderChain(std::u16string_view baseFolder, std::u16string_view relativePath);

// A key under which every path that a file system may take for the same file compares equal,
// for a path relative to the work folder: coarser than any file system's own matching (ASCII
// letters in either case, every other non-ASCII character alike, both separators, "." steps
// left out). Nothing for a path that climbs out of the folder.
std::optional<std::u16string> ExtractionKey(std::u16string_view relative);

// Windows attribute bits from a member's 32-bit external attributes.
std::uint32_t AttributesFromExternal(std::uint32_t external);

// A member name that must not be written: absolute, with a drive, or with a ".." step.
bool IsUnsafeMemberName(std::u16string_view name);

struct ArchiveCloser {
    void operator()(ArchiveReader* reader) const { CloseArchive(reader); }
};
using ArchiveHandle = std::unique_ptr<ArchiveReader, ArchiveCloser>;
