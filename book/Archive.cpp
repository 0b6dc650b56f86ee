#include "book/Archive.h"

#include <libdeflate.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/RandomAccessFile.h"
#include "platform/ZipFileLayer.h"
#include "text/PathText.h"
#include "text/Utf.h"

namespace {

constexpr std::size_t kCopyBufferSize = 16384;
constexpr std::size_t kReadBufferSize = 65536;
// A member that fits this both packed and unpacked is read and inflated whole, which libdeflate
// does at twice zlib's pace; a larger one streams through zlib, so that no thread ever holds more
// than a few megabytes of a member.
constexpr std::uint64_t kWholeMemberBytes = 2u << 20;
constexpr std::uint64_t kFreeSpaceMargin = 256ull << 20;
constexpr std::size_t kMaxNameBytes = 4096;

struct RawEntry {
    unz_file_info64 info{};
    std::string name;
    std::string extra;
};

// Where a member's stored data lies in the archive and how it is packed.
struct MemberData {
    std::uint64_t offset = 0;
    bool deflated = false;
};

// Local times already converted, by their DOS date and time (as minizip spells them out): the
// members of a book mostly share a handful of them, and each conversion looks at the time zone anew.
using LocalTimes = std::map<std::array<uInt, 6>, std::time_t>;

}  // namespace

struct ArchiveReader {
    unzFile zip = nullptr;
    std::u16string rootFolder;
    std::int32_t count = 0;
    std::int32_t position = 0;  // directory entry that the reading state points at
    bool memberOpen = false;
    std::optional<std::int32_t> lastIndex;
    ArchiveItem lastItem;
    MemberData lastData;
    RandomAccessFile data;  // the member data, read by every unpacking thread at once
    std::uint64_t fileSize = 0;
    ZipFileSource source;                   // the same file, for minizip's reading of the directory and local headers
    std::atomic<std::uint64_t> budget = 0;  // bytes that may still be written for this archive
    std::atomic<bool> budgetExhausted = false;
    std::map<std::uint64_t, std::uint64_t> dataRanges;  // start -> end of member data already claimed
    std::map<std::uint64_t, std::int32_t> rangeOwners;  // start -> member index
    NativePathResolver names;                           // the work folder's names, read once per folder while it fills
    std::unordered_set<std::u16string> folders;         // folders made (or found) so far; none goes while it fills
    std::vector<std::u16string> damaged;
    LocalTimes localTimes;  // touched by the holder of the turn only
};

namespace {

void CloseMember(ArchiveReader* r) {
    if (r->memberOpen) unzCloseCurrentFile(r->zip);
    r->memberOpen = false;
}

bool StepTo(ArchiveReader* r, std::int32_t index) {
    if (index < r->position) {
        if (unzGoToFirstFile(r->zip) != UNZ_OK) return false;
        r->position = 0;
    }
    while (r->position < index) {
        if (unzGoToNextFile(r->zip) != UNZ_OK) return false;
        ++r->position;
    }
    return true;
}

std::optional<RawEntry> ReadEntry(ArchiveReader* r) {
    RawEntry e;
    if (unzGetCurrentFileInfo64(r->zip, &e.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
    if (e.info.size_filename == 0 || e.info.size_filename > kMaxNameBytes) return std::nullopt;
    e.name.resize(e.info.size_filename);
    e.extra.resize(e.info.size_file_extra);
    if (unzGetCurrentFileInfo64(r->zip, &e.info, e.name.data(), e.name.size(), e.extra.data(), e.extra.size(), nullptr,
                                0) != UNZ_OK)
        return std::nullopt;
    return e;
}

// Names must be something a file system can hold and a reader can reach: no NUL or control bytes.
bool HasControlBytes(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The container format wants UTF-8 names; older tools wrote the system code page.
std::u16string DecodeMemberName(const RawEntry& e) {
    bool utf8 = (e.info.flag & (1u << 11)) != 0 || IsStrictUtf8(e.name);
    return utf8 ? Utf8ToUtf16(e.name) : DecodeAnsi(e.name);
}

// The modification time from an extended-timestamp ("UT") field, else from the DOS date and time.
std::time_t WriteTimeOf(const RawEntry& e, LocalTimes& converted) {
    const auto* p = reinterpret_cast<const unsigned char*>(e.extra.data());
    std::size_t n = e.extra.size();
    for (std::size_t i = 0; i + 4 <= n;) {
        unsigned tag = p[i] | (p[i + 1] << 8), size = p[i + 2] | (p[i + 3] << 8);
        if (tag == 0x5455 && size >= 5 && i + 9 <= n && (p[i + 4] & 1))
            return static_cast<std::time_t>(static_cast<std::uint32_t>(p[i + 5] | (p[i + 6] << 8) | (p[i + 7] << 16) |
                                                                       (static_cast<std::uint32_t>(p[i + 8]) << 24)));
        i += 4 + size;
    }
    const tm_unz& t = e.info.tmu_date;
    const std::array<uInt, 6> key{t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    auto known = converted.find(key);
    if (known != converted.end()) return known->second;
    std::time_t when =
        LocalTimeToTime(static_cast<int>(t.tm_year), static_cast<int>(t.tm_mon) + 1, static_cast<int>(t.tm_mday),
                        static_cast<int>(t.tm_hour), static_cast<int>(t.tm_min), static_cast<int>(t.tm_sec));
    converted.emplace(key, when);
    return when;
}

// Claims [start, end) of the archive for member index; false when another member's data
// overlaps it (many directory entries pointing into the same data make a zip bomb).
bool ClaimDataRange(ArchiveReader* r, std::int32_t index, std::uint64_t start, std::uint64_t end) {
    auto owner = r->rangeOwners.find(start);
    if (owner != r->rangeOwners.end()) return owner->second == index;
    auto next = r->dataRanges.lower_bound(start);
    if (next != r->dataRanges.end() && next->first < end) return false;
    if (next != r->dataRanges.begin() && std::prev(next)->second > start) return false;
    r->dataRanges[start] = end;
    r->rangeOwners[start] = index;
    return true;
}

// Opens the member's data, which checks its local header against the directory entry, and
// finds where the data starts.
std::optional<std::uint64_t> OpenMember(ArchiveReader* r, std::int32_t index, const unz_file_info64& info) {
    if (unzOpenCurrentFile(r->zip) != UNZ_OK) return std::nullopt;
    r->memberOpen = true;
    std::uint64_t start = static_cast<std::uint64_t>(unzGetCurrentFileZStreamPos64(r->zip));
    std::uint64_t end = start + info.compressed_size;
    if (end < start || end > r->fileSize || !ClaimDataRange(r, index, start, end)) {
        CloseMember(r);
        return std::nullopt;
    }
    return start;
}

// What the central directory says of the member at index; its time only when converted is given.
ArchiveItem ItemOf(const RawEntry& e, std::int32_t index, LocalTimes* converted) {
    ArchiveItem item;
    item.index = index;
    item.name = DecodeMemberName(e);
    item.attributes = AttributesFromExternal(static_cast<std::uint32_t>(e.info.external_fa));
    if (converted) item.writeTime = WriteTimeOf(e, *converted);
    item.compressedSize = e.info.compressed_size;
    item.uncompressedSize = e.info.uncompressed_size;
    item.crc = static_cast<std::uint32_t>(e.info.crc);
    return item;
}

bool ReadItem(ArchiveReader* r, std::int32_t index, ArchiveItem& item) {
    if (index < -1 || index >= r->count) return false;
    if (r->lastIndex == index) {
        item = r->lastItem;
        return true;
    }
    CloseMember(r);
    if (!StepTo(r, index)) return false;
    std::optional<RawEntry> e = ReadEntry(r);
    if (!e || HasControlBytes(e->name)) return false;
    const unz_file_info64& info = e->info;
    bool encrypted = (info.flag & 1u) != 0;
    if ((info.compression_method != 0 && info.compression_method != Z_DEFLATED) || encrypted) return false;
    if (info.compressed_size > r->fileSize) return false;
    std::optional<std::uint64_t> start = OpenMember(r, index, info);
    if (!start) return false;
    CloseMember(r);

    ArchiveItem found = ItemOf(*e, index, &r->localTimes);
    r->lastIndex = index;
    r->lastItem = found;
    r->lastData = {*start, info.compression_method == Z_DEFLATED};
    item = std::move(found);
    return true;
}

void CreateFolderChainWith(NativePathResolver& names, std::u16string_view baseFolder,
                           std::u16string_view relativePath) {
    if (relativePath.empty()) return;
    std::u16string_view parent = FolderOf(relativePath);
    if (!parent.empty()) CreateFolderChainWith(names, baseFolder, parent);
    CreateFolder(std::u16string(baseFolder) + std::u16string(relativePath), names);
}

// The folders of a member's path below the root, each made only once per archive: nothing removes
// a folder while the archive is unpacked.
void MakeFolders(ArchiveReader* r, std::u16string_view relative) {
    if (relative.empty() || r->folders.count(std::u16string(relative))) return;
    std::u16string_view parent = FolderOf(relative);
    if (!parent.empty()) MakeFolders(r, parent);
    if (CreateFolder(r->rootFolder + std::u16string(relative), r->names)) r->folders.emplace(relative);
}

enum class Copy { Done, Failed, Damaged };

// Bytes of the budget for what is about to be written; false (and the archive marked) when they
// are more than is left. Threads that unpack side by side draw on the one budget.
bool TakeBudget(ArchiveReader* r, std::uint64_t bytes) {
    std::uint64_t left = r->budget.load(std::memory_order_relaxed);
    do {
        if (bytes > left) {
            r->budgetExhausted = true;
            return false;
        }
    } while (!r->budget.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
    return true;
}

// Memory that one unpacking thread keeps from member to member, grown but never cleared.
class Buffer {
public:
    char* Get(std::size_t size) {
        if (size > capacity_) {
            data_ = std::make_unique_for_overwrite<char[]>(size);
            capacity_ = size;
        }
        return data_.get();
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
};

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// What one thread needs to unpack members.
struct Unpacker {
    Buffer packed, unpacked;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor;
};

struct InflateEnd {
    void operator()(z_stream* s) const { inflateEnd(s); }
};

// The member's data in blocks: stored data as it is, deflated data through zlib, never more than
// the declared size. Data that ends short of it is whole when it has the recorded CRC (only the
// size lied) and damaged otherwise (a flipped bit can end a deflate stream early); data that
// cannot be inflated, or a read error of the book file, is damaged too.
Copy StreamMember(ArchiveReader* r, const ArchiveItem& item, const MemberData& data, ExtractedFile& file,
                  Unpacker& scratch) {
    char* in = scratch.packed.Get(kReadBufferSize);
    char* out = scratch.unpacked.Get(kCopyBufferSize);
    z_stream stream{};
    std::unique_ptr<z_stream, InflateEnd> inflating;
    if (data.deflated) {
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
        inflating.reset(&stream);
    }
    std::uint64_t position = data.offset, packedLeft = item.compressedSize, written = 0;
    std::uint32_t crc = 0;
    bool ended = false;
    while (!ended && written < item.uncompressedSize) {
        std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBufferSize, item.uncompressedSize - written));
        std::size_t got = 0;
        if (!data.deflated) {
            got = static_cast<std::size_t>(std::min<std::uint64_t>(want, packedLeft));
            if (got == 0) break;
            if (r->data.ReadAt(position, out, got) != static_cast<std::ptrdiff_t>(got)) return Copy::Damaged;
            position += got;
            packedLeft -= got;
        } else {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = static_cast<uInt>(want);
            while (stream.avail_out > 0) {
                if (stream.avail_in == 0 && packedLeft > 0) {
                    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBufferSize, packedLeft));
                    if (r->data.ReadAt(position, in, n) != static_cast<std::ptrdiff_t>(n)) return Copy::Damaged;
                    position += n;
                    packedLeft -= n;
                    stream.next_in = reinterpret_cast<Bytef*>(in);
                    stream.avail_in = static_cast<uInt>(n);
                }
                int result = inflate(&stream, Z_SYNC_FLUSH);
                if (result == Z_STREAM_END) {
                    ended = true;
                    break;
                }
                // Z_DATA_ERROR and the like, or Z_BUF_ERROR: the data ran out before the stream ended.
                if (result != Z_OK) return Copy::Damaged;
            }
            got = want - stream.avail_out;
        }
        if (!TakeBudget(r, got)) return Copy::Failed;
        if (got > 0 && !file.Write(out, got)) return Copy::Failed;
        crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, out, got));
        written += got;
    }
    return crc == item.crc ? Copy::Done : Copy::Damaged;
}

// The member's data read and inflated in one piece, with the same outcome as StreamMember;
// nothing when only the stream can tell (the data goes on beyond the declared size, libdeflate
// refuses it, or the book file could not be read to the end).
std::optional<Copy> UnpackWholeMember(ArchiveReader* r, const ArchiveItem& item, const MemberData& data,
                                      ExtractedFile& file, Unpacker& scratch) {
    std::size_t packedSize = static_cast<std::size_t>(
        data.deflated ? item.compressedSize : std::min(item.compressedSize, item.uncompressedSize));
    char* packed = scratch.packed.Get(std::max<std::size_t>(packedSize, 1));
    if (r->data.ReadAt(data.offset, packed, packedSize) != static_cast<std::ptrdiff_t>(packedSize)) return std::nullopt;
    const char* bytes = packed;
    std::size_t size = packedSize;
    if (data.deflated) {
        if (!scratch.decompressor) scratch.decompressor.reset(libdeflate_alloc_decompressor());
        if (!scratch.decompressor) throw std::bad_alloc();
        char* unpacked =
            scratch.unpacked.Get(std::max<std::size_t>(static_cast<std::size_t>(item.uncompressedSize), 1));
        if (libdeflate_deflate_decompress(scratch.decompressor.get(), packed, packedSize, unpacked,
                                          static_cast<std::size_t>(item.uncompressedSize), &size) != LIBDEFLATE_SUCCESS)
            return std::nullopt;
        bytes = unpacked;
    }
    if (!TakeBudget(r, size)) return Copy::Failed;
    // Data that fails its CRC is not written: its file goes anyway.
    if (static_cast<std::uint32_t>(libdeflate_crc32(0, bytes, size)) != item.crc) return Copy::Damaged;
    if (size > 0 && !file.Write(bytes, size)) return Copy::Failed;
    return Copy::Done;
}

Copy UnpackMember(ArchiveReader* r, const ArchiveItem& item, const MemberData& data, ExtractedFile& file,
                  Unpacker& scratch) {
    if (item.compressedSize <= kWholeMemberBytes && item.uncompressedSize <= kWholeMemberBytes)
        if (std::optional<Copy> copy = UnpackWholeMember(r, item, data, file, scratch)) return *copy;
    return StreamMember(r, item, data, file, scratch);
}

// A member whose file is created and whose data is still to be written.
struct OpenedMember {
    ArchiveItem item;
    MemberData data;
    ExtractedFile file;
};

enum class Begun { Nothing, Folder, File };

// The part of ExtractArchiveItem that must follow directory order: the member's description,
// its name's check, its folders and its file. A folder member is done once its folders are made.
Begun BeginMember(ArchiveReader* r, std::int32_t index, std::u16string_view fileName, OpenedMember& member) {
    CloseMember(r);
    if (index < 0 || !ReadItem(r, index, member.item)) return Begun::Nothing;
    member.data = r->lastData;
    bool isFolder = (member.item.attributes & kAttributeDirectory) != 0;
    std::u16string_view name = isFolder ? std::u16string_view(member.item.name) : fileName;
    if (IsUnsafeMemberName(name)) return Begun::Nothing;
    if (isFolder) {
        MakeFolders(r, name);
        return Begun::Folder;
    }
    MakeFolders(r, FolderOf(name));
    if (!member.file.Create(r->rootFolder + std::u16string(name), r->names)) return Begun::Nothing;
    member.file.SetReadOnly((member.item.attributes & kAttributeReadOnly) != 0);
    return Begun::File;
}

// The data of a member that BeginMember opened, written and its file closed; a damaged member's
// file is removed. Needs nothing of the reader's reading state: members may be finished on
// several threads at once.
Copy FinishMember(ArchiveReader* r, OpenedMember& member, Unpacker& scratch) {
    Copy copy = UnpackMember(r, member.item, member.data, member.file, scratch);
    if (copy == Copy::Damaged) {
        // Part of a chapter, or garbage in its place, is worse than none: the file goes.
        member.file.Remove();
        return copy;
    }
    if (copy == Copy::Done) member.file.SetWriteTime(member.item.writeTime);
    member.file.Close();
    return copy;
}

// The key under which a member that may write anywhere is noted among those being written.
const std::u16string kAnyPath(1, u'\0');

// The members of one archive taken in turn by several threads: whoever holds the turn reads the
// next member's description and makes its folders and file (all that touches the reader's
// reading state and the names of the work folder, in directory order), then passes the turn on
// and writes the member's data beside the others.
class OrderedExtraction {
public:
    OrderedExtraction(ArchiveReader* r, const std::function<bool()>& stop,
                      const std::function<void(std::int32_t)>& progressed)
        : r_(r), stop_(stop), progressed_(progressed), finished_(static_cast<std::size_t>(r->count)),
          damaged_(static_cast<std::size_t>(r->count)) {}

    void Work() {
        try {
            Loop();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            turnFree_.notify_all();
            othersDone_.notify_all();
        }
    }

    ExtractAllOutcome Outcome() {
        if (error_) std::rethrow_exception(error_);
        for (std::u16string& name : damaged_)
            if (!name.empty()) r_->damaged.push_back(std::move(name));
        if (r_->budgetExhausted) return ExtractAllOutcome::BudgetExhausted;
        return stopped_ ? ExtractAllOutcome::Stopped : ExtractAllOutcome::Complete;
    }

private:
    bool Over() const { return stopped_ || error_ || r_->budgetExhausted || next_ >= r_->count; }

    void Loop() {
        Unpacker scratch;
        std::unique_lock lock(mutex_);
        while (true) {
            turnFree_.wait(lock, [&] { return Over() || !turnTaken_; });
            if (Over()) return;
            if (stop_()) {
                stopped_ = true;
                turnFree_.notify_all();
                return;
            }
            const std::int32_t index = next_;
            turnTaken_ = true;
            OpenedMember member;
            std::u16string key;
            bool begun = TakeTurn(index, member, key, lock);
            ++next_;
            turnTaken_ = false;
            PassTurn();
            if (!begun) {
                Finished(index);
                continue;
            }
            ++writing_[key];
            lock.unlock();
            Copy copy = FinishMember(r_, member, scratch);
            lock.lock();
            if (--writing_[key] == 0) writing_.erase(key);
            if (copy == Copy::Damaged) damaged_[static_cast<std::size_t>(index)] = member.item.name;
            Finished(index);
            if (waitingForOthers_) othersDone_.notify_one();  // the holder of the turn, the only one waiting
            if (Over()) turnFree_.notify_all();
        }
    }

    // The ordered part of member index; true when its data is to be written. Waits first for
    // the members still being written that its own effects depend on.
    bool TakeTurn(std::int32_t index, OpenedMember& member, std::u16string& key, std::unique_lock<std::mutex>& lock) {
        ArchiveItem item;
        if (!GetArchiveItem(r_, index, item)) return false;
        std::optional<std::u16string> own = ExtractionKey(item.name);
        // Short names (NAME~1.EXT) may stand for another name on some file systems.
        key = own && own->find(u'~') == std::u16string::npos ? *own : kAnyPath;
        waitingForOthers_ = true;
        othersDone_.wait(lock, [&] { return error_ || !DependsOnOthers(key); });
        waitingForOthers_ = false;
        if (error_) return false;
        return BeginMember(r_, index, item.name, member) == Begun::File;
    }

    // Whether a member with this key would write where one still being written writes: the same
    // file, or a file where this one needs a folder (which a damaged member may yet remove).
    bool DependsOnOthers(const std::u16string& key) const {
        if (writing_.empty()) return false;
        if (key == kAnyPath || writing_.count(kAnyPath)) return true;
        for (std::size_t slash = key.find(u'/'); slash != std::u16string::npos; slash = key.find(u'/', slash + 1))
            if (writing_.count(key.substr(0, slash))) return true;
        return writing_.count(key) > 0;
    }

    // One thread is woken for the next turn, every one once there is none.
    void PassTurn() {
        if (Over()) turnFree_.notify_all();
        else turnFree_.notify_one();
    }

    void Finished(std::int32_t index) {
        finished_[static_cast<std::size_t>(index)] = true;
        std::int32_t before = done_;
        while (done_ < r_->count && finished_[static_cast<std::size_t>(done_)]) ++done_;
        if (done_ > before) progressed_(done_);
    }

    ArchiveReader* const r_;
    const std::function<bool()>& stop_;
    const std::function<void(std::int32_t)>& progressed_;
    std::mutex mutex_;
    std::condition_variable turnFree_;    // for the threads that wait for the turn
    std::condition_variable othersDone_;  // for the holder of the turn, while earlier members are written
    std::int32_t next_ = 0;               // the member whose turn comes next
    bool turnTaken_ = false;
    bool waitingForOthers_ = false;
    std::int32_t done_ = 0;  // every member before it is finished
    std::vector<bool> finished_;
    std::vector<std::u16string> damaged_;              // by position; empty for a member that is not
    std::unordered_map<std::u16string, int> writing_;  // keys of the members being written
    bool stopped_ = false;
    std::exception_ptr error_;
};

}  // namespace

std::uint32_t AttributesFromExternal(std::uint32_t external) {
    std::uint32_t a = kAttributeNormal;
    if ((external & 0x10) || (external & 0x40000000)) a |= kAttributeDirectory;
    if (external & 0x20) a |= kAttributeArchive;
    if (external & 0x02) a |= kAttributeHidden;
    if (!(external & 0x00800000) || (external & 0x01)) a |= kAttributeReadOnly;
    if (external & 0x04) a |= kAttributeSystem;
    return a;
}

bool IsUnsafeMemberName(std::u16string_view name) {
    if (name.empty()) return true;
    if (IsPathSeparator(name[0])) return true;
    if (name.size() >= 2 && name[1] == u':') return true;
    for (std::u16string_view part : PathComponents(name))
        if (part == u".." || !CanFileSystemHoldName(part)) return true;
    return false;
}

ArchiveReader* OpenArchive(std::u16string_view path, std::u16string_view rootFolder, std::uint64_t maxBytes) {
    auto reader = std::make_unique<ArchiveReader>();
    if (rootFolder.empty()) return nullptr;
    reader->rootFolder = std::u16string(rootFolder) + u'/';
    std::optional<std::uint64_t> size = GetFileSizeOf(path, LetterCase::Exact);
    if (!size) return nullptr;
    reader->fileSize = *size;
    if (!reader->data.Open(path)) return nullptr;
    reader->source = {&reader->data, reader->fileSize};
    zlib_filefunc64_def functions{};
    FillZipFileFunctions(functions, reader->source);
    std::string name = Utf16ToUtf8(path);
    reader->zip = unzOpen2_64(name.c_str(), &functions);
    if (!reader->zip) return nullptr;
    unz_global_info64 global{};
    // Every directory entry takes at least 46 bytes: a count that cannot fit the file is a lie.
    if (unzGetGlobalInfo64(reader->zip, &global) != UNZ_OK || global.number_entry > reader->fileSize / 46 ||
        global.number_entry > INT32_MAX) {
        unzClose(reader->zip);
        return nullptr;
    }
    reader->count = static_cast<std::int32_t>(global.number_entry);
    std::uint64_t free = GetFreeSpace(reader->rootFolder).value_or(maxBytes + kFreeSpaceMargin);
    reader->budget = std::min(maxBytes, free > kFreeSpaceMargin ? free - kFreeSpaceMargin : 0);
    return reader.release();
}

bool GetArchiveItem(ArchiveReader* reader, std::int32_t index, ArchiveItem& item) {
    if (!reader) return false;
    if (index == kArchiveMemberCount) {
        CloseMember(reader);
        item = ArchiveItem{};
        item.index = reader->count;
        return true;
    }
    return ReadItem(reader, index, item);
}

std::vector<ArchiveItem> ListArchiveItems(ArchiveReader* reader) {
    std::vector<ArchiveItem> items;
    if (!reader) return items;
    CloseMember(reader);
    reader->lastIndex.reset();  // the reading state moves on; nothing may rely on where it was
    for (std::int32_t index = 0; index < reader->count; ++index) {
        if (!StepTo(reader, index)) break;
        std::optional<RawEntry> e = ReadEntry(reader);
        if (e) items.push_back(ItemOf(*e, index, nullptr));
    }
    return items;
}

bool ExtractArchiveItem(ArchiveReader* reader, std::int32_t index, std::u16string_view fileName) {
    if (!reader) return false;
    OpenedMember member;
    Begun begun = BeginMember(reader, index, fileName, member);
    if (begun != Begun::File) return begun == Begun::Folder;
    Unpacker scratch;
    Copy copy = FinishMember(reader, member, scratch);
    if (copy == Copy::Damaged) reader->damaged.push_back(member.item.name);
    return copy == Copy::Done;
}

ExtractAllOutcome ExtractAllArchiveItems(ArchiveReader* reader, unsigned threads, const std::function<bool()>& stop,
                                         const std::function<void(std::int32_t)>& progressed) {
    if (!reader) return ExtractAllOutcome::Complete;
    OrderedExtraction extraction(reader, stop, progressed);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back([&extraction] { extraction.Work(); });
        } catch (const std::system_error&) {
            break;  // as many as the system gives; the calling thread alone will do
        }
    }
    extraction.Work();
    for (std::thread& helper : helpers) helper.join();
    return extraction.Outcome();
}

bool ArchiveBudgetExhausted(const ArchiveReader* reader) { return reader && reader->budgetExhausted; }

std::vector<std::u16string> DamagedArchiveItems(const ArchiveReader* reader) {
    return reader ? reader->damaged : std::vector<std::u16string>();
}

void CloseArchive(ArchiveReader* reader) {
    if (!reader) return;
    CloseMember(reader);
    if (reader->zip) unzClose(reader->zip);
    delete reader;
}

std::optional<std::u16string> ExtractionKey(std::u16string_view relative) {
    constexpr char16_t kAnyOtherCharacter = u'\uFFFF';
    std::vector<std::u16string> steps;
    for (std::u16string_view part : PathComponents(relative)) {
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (steps.empty()) return std::nullopt;
            steps.pop_back();
            continue;
        }
        std::u16string step;
        for (char16_t c : part)
            step += c >= 0x80 ? kAnyOtherCharacter : c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        steps.push_back(std::move(step));
    }
    std::u16string key;
    for (const std::u16string& step : steps) {
        if (!key.empty()) key += u'/';
        key += step;
    }
    return key;
}

void CreateFolderChain(std::u16string_view baseFolder, std::u16string_view relativePath) {
    NativePathResolver names;
    CreateFolderChainWith(names, baseFolder, relativePath);
}
