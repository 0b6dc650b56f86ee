/*
 * Keeps the two dialogs as constant tables and hands out references or pointers to them. Each
 * template views its control array through a span, so the arrays must outlive it, as they do at
 * namespace scope. Lookup by id yields the same objects as the named accessors, and callers own
 * none of them.
 */
#include "frontend/DialogTemplates.h"

namespace {

using K = ControlKind;

// Row values are positional: after the rectangle come tabStop, startsGroup and noPrefix. No row
// after the Txt label starts a group, so both radio buttons belong to the group begun there.
constexpr DialogControl kMainControls[] = {
    {K::DefPushButton, kOkCommand, u"转换", {102, 81, 41, 14}, true, false, false},
    {K::PushButton, kCancelCommand, u"退出", {198, 81, 41, 14}, true, false, false},
    {K::LeftText, IDC_STATIC, u"Epub文件:", {13, 25, 33, 8}, false, true, false},
    {K::LeftText, IDC_STATIC, u"Txt文件:", {13, 45, 28, 8}, false, true, false},
    {K::Edit, IDC_EPUB_PATH, u"", {51, 23, 147, 12}, true, false, false},
    {K::Edit, IDC_TXT_PATH, u"", {51, 43, 147, 12}, true, false, false},
    {K::PushButton, IDC_BROWSE_EPUB, u"浏览...", {201, 22, 31, 14}, true, false, false},
    {K::PushButton, IDC_BROWSE_TXT, u"浏览...", {201, 42, 31, 14}, true, false, false},
    {K::GroupBox, IDC_STATIC, u"请选择您要转换的原始文件和目标文件", {7, 7, 232, 69}, false, false, false},
    {K::AutoCheckBox, IDC_BOOK_INFO, u"导出书籍信息", {14, 61, 57, 10}, true, false, false},
    {K::AutoCheckBox, IDC_CHAPTER_TITLES, u"导出章节标题", {76, 61, 57, 10}, true, false, false},
    {K::AutoRadioButton, IDC_SPEED_FIRST, u"速度优先", {153, 61, 38, 10}, false, false, false},
    {K::AutoRadioButton, IDC_ACCURACY_FIRST, u"精度优先", {197, 61, 38, 10}, false, false, false},
};

// Labels share IDC_STATIC, so an id cannot tell them apart.
constexpr DialogControl kAboutControls[] = {
    {K::Icon, IDC_STATIC, u"", {14, 14, 20, 20}, false, false, false},
    {K::LeftText, IDC_STATIC, u"Plainleaf (v1.0)", {42, 14, 114, 8}, false, true, true},
    {K::LeftText, IDC_STATIC, u"Copyright (C) 2025 Plainleaf 开发者", {42, 38, 114, 8}, false, true, false},
    {K::DefPushButton, kOkCommand, u"确定", {152, 51, 50, 14}, true, true, false},
    {K::LeftText, IDC_STATIC, u"更多格式转换和排版功能请使用 Marrowbook SE", {42, 26, 152, 8}, false, true, false},
};

// The span takes its length from the array; adding a row needs no count changed.
const DialogTemplate kMain{
    IDD_PLAINLEAF_DIALOG, u"Plainleaf (Marrowbook SE Plug-in)", 246, 100, true, u"MS Shell Dlg", 9, kMainControls};
const DialogTemplate kAbout{IDD_ABOUTBOX, u"关于 Plainleaf", 209, 72, false, u"MS Shell Dlg", 9, kAboutControls};

}  // namespace

const DialogTemplate& MainDialogTemplate() { return kMain; }
const DialogTemplate& AboutDialogTemplate() { return kAbout; }

const DialogTemplate* FindDialogTemplate(int id) {
    if (id == IDD_PLAINLEAF_DIALOG) return &kMain;
    if (id == IDD_ABOUTBOX) return &kAbout;
    return nullptr;
}
