#include "platform/FileSystem.h"

#include <mutex>

// The parts of the file services that are the same on every system.

FileErrorCause ReplaceFileContents(std::u16string_view path, std::string_view bytes) {
    // The braces pick the overload for pieces; without them this would call itself forever.
    return ReplaceFileContents(path, {bytes});
}

FileErrorCause ReplaceFileContents(std::u16string_view path, std::initializer_list<std::string_view> pieces) {
    ReplacementFile file;
    file.Open(path);
    for (std::string_view piece : pieces) file.Write(piece);
    return file.Commit();
}

ReplacementFile::~ReplacementFile() { Discard(); }

FileErrorCause ReplacementFile::Write(std::string_view bytes) {
    if (failure_ != FileErrorCause::None) return failure_;
    failure_ = WritePiece(bytes);
    if (failure_ != FileErrorCause::None) Discard();
    return failure_;
}

FileErrorCause ReplacementFile::Commit() {
    if (failure_ != FileErrorCause::None) return failure_;
    failure_ = Finish();
    if (failure_ != FileErrorCause::None) Discard();
    return failure_;
}

std::time_t LocalTimeToTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    // mktime reads the time zone afresh on each call (the C library frees and copies its name),
    // guarded by a lock of its own that a thread checker cannot see: conversions on several
    // threads take turns here, so that the question never arises.
    static std::mutex timeZone;
    std::lock_guard<std::mutex> turn(timeZone);
    return std::mktime(&parts);
}
