#include "assembly/OutputFile.h"

#include <bit>
#include <cstring>

FileErrorCause WriteOutputFile(std::u16string_view path, std::u16string_view text) {
    if (text.empty()) return FileErrorCause::None;
    std::string bytes(2 + 2 * text.size(), '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data() + 2, text.data(), 2 * text.size());
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes[2 + 2 * i] = static_cast<char>(text[i] & 0xFF);
            bytes[3 + 2 * i] = static_cast<char>(text[i] >> 8);
        }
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
