/*
 * Holds the Chinese and English wording in one constant table and serves it by DialogText value.
 * The enumerator's number is the index into the table, so a lookup needs no search, and a
 * compile-time check keeps the two in step. File-error messages go one step further: the cause is
 * mapped to a DialogText, its text is fetched the same way, and the path is put in for %1.
 */
#include "frontend/DialogTexts.h"

#include <cstddef>
#include <iterator>

namespace {

using T = DialogText;

// TextOf goes by the position of an entry, not by its id; the id serves the check below and the
// callers of DialogCatalogue. A new text needs its entry at the same place as its enumerator.
constexpr DialogTextEntry kCatalogue[] = {
    {T::MainCaption, {u"Plainleaf (Marrowbook SE Plug-in)", u"Plainleaf (Marrowbook SE Plug-in)"}},
    {T::ConvertButton, {u"转换", u"Convert"}},
    {T::QuitButton, {u"退出", u"Exit"}},
    {T::EpubLabel, {u"Epub文件:", u"EPUB file:"}},
    {T::TxtLabel, {u"Txt文件:", u"Text file:"}},
    {T::BrowseButton, {u"浏览...", u"Browse..."}},
    {T::FilesGroup, {u"请选择您要转换的原始文件和目标文件", u"Choose the book to convert and the text file to write"}},
    {T::BookInfoCheck, {u"导出书籍信息", u"Book information"}},
    {T::ChapterTitlesCheck, {u"导出章节标题", u"Chapter titles"}},
    {T::SpeedFirstRadio, {u"速度优先", u"Speed first"}},
    {T::AccuracyFirstRadio, {u"精度优先", u"Accuracy first"}},
    {T::AboutItem, {u"关于 Plainleaf(&A)...", u"&About Plainleaf..."}},
    {T::AboutCaption, {u"关于 Plainleaf", u"About Plainleaf"}},
    {T::AboutVersion, {u"Plainleaf (v1.0)", u"Plainleaf (v1.0)"}},
    {T::AboutNotice, {u"Copyright (C) 2025 Plainleaf 开发者", u"Copyright (C) 2025 The Plainleaf developers"}},
    {T::AboutOkButton, {u"确定", u"OK"}},
    {T::AboutMore, {u"更多格式转换和排版功能请使用 Marrowbook SE", u"More formats and typesetting: Marrowbook SE"}},
    {T::ApplicationTitle, {u"Plainleaf", u"Plainleaf"}},
    {T::MissingSource, {u"请选择正确的Epub文件！", u"Please choose an existing EPUB file."}},
    {T::MissingTarget, {u"请选择文本文件保存位置！", u"Please choose where the text file is to be saved."}},
    {T::EmptyResult, {u"格式转换失败 或 空的Epub文档！", u"The conversion failed, or the EPUB book is empty."}},
    {T::EmptyResultCaption, {u"格式转换失败", u"Conversion failed"}},
    {T::Completed,
     {u"格式转换完成！\n\n是否需要打开文档？", u"The conversion is complete.\n\nDo you want to open the text file?"}},
    {T::CompletedCaption, {u"格式转换完成！", u"Conversion complete"}},
    {T::AccessDenied, {u"对 %1 的访问被拒绝。", u"Access to %1 was denied."}},
    {T::SharingViolation, {u"访问 %1 时遇到共享冲突。", u"A sharing violation occurred while accessing %1."}},
    {T::BadPath, {u"%1 包含错误的路径。", u"%1 contains an incorrect path."}},
    {T::DiskFull, {u"访问 %1 时磁盘已满。", u"The disk is full while accessing %1."}},
    {T::TooManyOpenFiles,
     {u"打开的文件过多，无法访问 %1。", u"Could not access %1 because there are too many open files."}},
    {T::UnexpectedFileError, {u"访问 %1 时出现意外错误。", u"An unexpected error occurred while accessing %1."}},
    {T::OpenDialogTitle, {u"选择文件", u"Choose a Book"}},
    {T::SaveDialogTitle, {u"保存文件", u"Save the Text File"}},
    {T::EpubFilter, {u"epub文件(*.epub)", u"EPUB books (*.epub)"}},
    {T::TxtFilter, {u"文本文件(*.txt)", u"Text files (*.txt)"}},
    {T::LookInLabel, {u"查找范围(&I):", u"Look &in:"}},
    {T::FileNameLabel, {u"文件名(&N):", u"File &name:"}},
    {T::FileTypeLabel, {u"文件类型(&T):", u"Files of &type:"}},
    {T::OpenButton, {u"打开(&O)", u"&Open"}},
    {T::SaveButton, {u"保存(&S)", u"&Save"}},
    {T::CancelButton, {u"取消", u"Cancel"}},
    {T::OkButton, {u"确定", u"OK"}},
    {T::YesButton, {u"是(&Y)", u"&Yes"}},
    {T::NoButton, {u"否(&N)", u"&No"}},
};

// Catches a swapped, repeated or skipped entry: with ConvertButton and QuitButton exchanged, index
// 1 would hold id 2 and the build would stop at the static_assert.
constexpr bool InDeclarationOrder() {
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i)
        if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
    // The loop alone would accept a table that ends too early, so the size is held against the
    // last enumerator. NoButton has to stay last, or its successor has to be named here.
    return static_cast<std::size_t>(DialogText::NoButton) + 1 == std::size(kCatalogue);
}
static_assert(InDeclarationOrder(), "one entry per DialogText, in the order of its declaration");

DialogText FileErrorText(FileErrorCause cause) {
    switch (cause) {
        case FileErrorCause::AccessDenied: return DialogText::AccessDenied;
        case FileErrorCause::SharingViolation: return DialogText::SharingViolation;
        case FileErrorCause::BadPath: return DialogText::BadPath;
        case FileErrorCause::DiskFull: return DialogText::DiskFull;
        case FileErrorCause::TooManyOpenFiles: return DialogText::TooManyOpenFiles;
        // Takes in every cause without a case above, None included, which is why FileErrorMessage
        // sorts out None before it calls.
        default: return DialogText::UnexpectedFileError;
    }
}

}  // namespace

std::span<const DialogTextEntry> DialogCatalogue() { return kCatalogue; }

// The id must be one of the enumerators, as the index is not checked.
std::u16string_view TextOf(DialogText id, UiLanguage language) {
    return kCatalogue[static_cast<std::size_t>(id)].text.In(language);
}

std::u16string FileErrorMessage(FileErrorCause cause, std::u16string_view path, UiLanguage language) {
    // No error gives an empty message. Otherwise DiskFull in English with the path "a.txt" becomes
    // "The disk is full while accessing a.txt."
    if (cause == FileErrorCause::None) return {};
    return FormatText(TextOf(FileErrorText(cause), language), {path});
}
