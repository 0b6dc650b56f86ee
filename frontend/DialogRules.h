#pragma once
// The rules that every front end of the converter follows, whatever toolkit shows them: the
// target proposed for a book, the mode a book's size pre-selects, and the texts the user is told.

#include <cstdint>
#include <string>
#include <string_view>

#include "chapter/ConversionMode.h"

// Books of this size or more pre-select the speed-first path.
inline constexpr std::uint64_t kSpeedFirstMinBytes = 1'048'576;

// The mode pre-selected for a book of this many bytes.
ConversionModeValue PreselectedMode(std::uint64_t bookBytes);

// The target proposed for a book: a final ".epub" (any case of A to Z) becomes ".txt"; any
// other path gets ".txt" appended.
std::u16string DeriveTargetPath(std::u16string_view source);

// What the user is told. The program has no title string of its own: the application title,
// which captions the boxes without a caption of their own, is the executable's name.
inline constexpr std::u16string_view kApplicationTitle = u"Plainleaf";
inline constexpr std::u16string_view kMissingSourceText = u"请选择正确的Epub文件！";
inline constexpr std::u16string_view kMissingTargetText = u"请选择文本文件保存位置！";
inline constexpr std::u16string_view kEmptyResultText = u"格式转换失败 或 空的Epub文档！";
inline constexpr std::u16string_view kEmptyResultCaption = u"格式转换失败";
inline constexpr std::u16string_view kCompletedText = u"格式转换完成！\n\n是否需要打开文档？";
inline constexpr std::u16string_view kCompletedCaption = u"格式转换完成！";
