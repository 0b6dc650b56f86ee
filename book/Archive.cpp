#include "book/Archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/ZipFileLayer.h"
#include "text/PathText.h"
#include "text/Utf.h"

namespace {

constexpr std::size_t kCopyBufferSize = 16384;
constexpr std::uint64_t kFreeSpaceMargin = 256ull << 20;
constexpr std::size_t kMaxNameBytes = 4096;

struct RawEntry {
    unz_file_info64 info{};
    std::string name;
    std::string extra;
};

}  // namespace

struct ArchiveReader {
    unzFile zip = nullptr;
    std::u16string rootFolder;
    std::int32_t count = 0;
    std::int32_t position = 0;  // directory entry that the reading state points at
    bool memberOpen = false;
    std::optional<std::int32_t> lastIndex;
    ArchiveItem lastItem;
    std::uint64_t fileSize = 0;
    std::uint64_t budget = 0;  // bytes that may still be written for this archive
    bool budgetExhausted = false;
    std::map<std::uint64_t, std::uint64_t> dataRanges;  // start -> end of member data already claimed
    std::map<std::uint64_t, std::int32_t> rangeOwners;  // start -> member index
    NativePathResolver names;                           // the work folder's names, read once per folder while it fills
    std::vector<std::u16string> damaged;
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
std::time_t WriteTimeOf(const RawEntry& e) {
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
    return LocalTimeToTime(static_cast<int>(t.tm_year), static_cast<int>(t.tm_mon) + 1, static_cast<int>(t.tm_mday),
                           static_cast<int>(t.tm_hour), static_cast<int>(t.tm_min), static_cast<int>(t.tm_sec));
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

// Opens the member's data, which checks its local header against the directory entry.
bool OpenMember(ArchiveReader* r, std::int32_t index, const unz_file_info64& info) {
    if (unzOpenCurrentFile(r->zip) != UNZ_OK) return false;
    r->memberOpen = true;
    std::uint64_t start = static_cast<std::uint64_t>(unzGetCurrentFileZStreamPos64(r->zip));
    std::uint64_t end = start + info.compressed_size;
    if (end < start || end > r->fileSize || !ClaimDataRange(r, index, start, end)) {
        CloseMember(r);
        return false;
    }
    return true;
}

// What the central directory says of the member at index.
ArchiveItem ItemOf(const RawEntry& e, std::int32_t index) {
    ArchiveItem item;
    item.index = index;
    item.name = DecodeMemberName(e);
    item.attributes = AttributesFromExternal(static_cast<std::uint32_t>(e.info.external_fa));
    item.writeTime = WriteTimeOf(e);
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
    if (!OpenMember(r, index, info)) return false;
    CloseMember(r);

    ArchiveItem found = ItemOf(*e, index);
    r->lastIndex = index;
    r->lastItem = found;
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

enum class Copy { Done, Failed, Damaged };

// Copies the open member's data into file, never more than its declared size nor the budget.
Copy CopyMember(ArchiveReader* r, const ArchiveItem& item, ExtractedFile& file) {
    std::vector<char> buffer(kCopyBufferSize);
    std::uint64_t written = 0;
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        int n = unzReadCurrentFile(r->zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        // Inflation failed (Z_DATA_ERROR and the like); a read error of the book file is no better.
        if (n < 0) return Copy::Damaged;
        // The data ended short of the declared size, where minizip checks no CRC. Data that has
        // the recorded CRC is whole and only the size lied; data that has not was cut off by
        // damage (a flipped bit can end a deflate stream early).
        if (n == 0) return crc == item.crc ? Copy::Done : Copy::Damaged;
        std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), item.uncompressedSize - written);
        if (take > r->budget) {
            r->budgetExhausted = true;
            return Copy::Failed;
        }
        if (take > 0 && !file.Write(buffer.data(), static_cast<std::size_t>(take))) return Copy::Failed;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(take));
        written += take;
        r->budget -= take;
        if (written == item.uncompressedSize) return Copy::Done;
    }
}

// The CRC is checked when the member is closed, once all its data was read.
bool CloseMemberChecked(ArchiveReader* r) {
    if (!r->memberOpen) return true;
    r->memberOpen = false;
    return unzCloseCurrentFile(r->zip) != UNZ_CRCERROR;
}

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
    zlib_filefunc64_def functions{};
    FillZipFileFunctions(functions);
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
        if (e) items.push_back(ItemOf(*e, index));
    }
    return items;
}

bool ExtractArchiveItem(ArchiveReader* reader, std::int32_t index, std::u16string_view fileName) {
    if (!reader) return false;
    CloseMember(reader);
    ArchiveItem item;
    if (index < 0 || !ReadItem(reader, index, item)) return false;
    bool isFolder = (item.attributes & kAttributeDirectory) != 0;
    std::u16string_view name = isFolder ? std::u16string_view(item.name) : fileName;
    if (IsUnsafeMemberName(name)) return false;
    if (isFolder) {
        CreateFolderChainWith(reader->names, reader->rootFolder, name);
        return true;
    }
    std::u16string_view folder = FolderOf(name);
    if (!folder.empty()) CreateFolderChainWith(reader->names, reader->rootFolder, folder);
    ExtractedFile file;
    if (!file.Create(reader->rootFolder + std::u16string(name), reader->names)) return false;
    file.SetReadOnly((item.attributes & kAttributeReadOnly) != 0);
    // ReadItem left the reading state at this member and has already claimed its data range.
    reader->memberOpen = unzOpenCurrentFile(reader->zip) == UNZ_OK;
    Copy copy = reader->memberOpen ? CopyMember(reader, item, file) : Copy::Failed;
    if (!CloseMemberChecked(reader) && copy == Copy::Done) copy = Copy::Damaged;
    if (copy == Copy::Damaged) {
        // Part of a chapter, or garbage in its place, is worse than none: the file goes.
        file.Remove();
        reader->damaged.push_back(item.name);
        return false;
    }
    if (copy == Copy::Done) file.SetWriteTime(item.writeTime);
    file.Close();
    return copy == Copy::Done;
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

void CreateFolderChain(std::u16string_view baseFolder, std::u16string_view relativePath) {
    NativePathResolver names;
    CreateFolderChainWith(names, baseFolder, relativePath);
}
