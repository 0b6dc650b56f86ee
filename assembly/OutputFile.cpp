#include "assembly/OutputFile.h"

FileErrorCause WriteOutputFile(std::u16string_view path, std::u16string_view text) {
    if (text.empty()) return FileErrorCause::None;
    std::string bytes;
    bytes.reserve(2 + 2 * text.size());
    bytes += '\xFF';
    bytes += '\xFE';
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return ReplaceFileContents(path, bytes);
}

std::u16string FileErrorMessage(FileErrorCause cause, std::u16string_view path) {
    std::u16string_view pattern;
    switch (cause) {
        case FileErrorCause::None: return {};
        case FileErrorCause::AccessDenied: pattern = u"对 %1 的访问被拒绝。"; break;
        case FileErrorCause::SharingViolation: pattern = u"访问 %1 时遇到共享冲突。"; break;
        case FileErrorCause::BadPath: pattern = u"%1 包含错误的路径。"; break;
        case FileErrorCause::DiskFull: pattern = u"访问 %1 时磁盘已满。"; break;
        case FileErrorCause::TooManyOpenFiles: pattern = u"打开的文件过多，无法访问 %1。"; break;
        case FileErrorCause::Generic: pattern = u"访问 %1 时出现意外错误。"; break;
    }
    std::u16string message(pattern);
    message.replace(message.find(u"%1"), 2, path);
    return message;
}
