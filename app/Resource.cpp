#include "app/Resource.h"

namespace {

using K = ControlKind;

DialogTemplate MainDialogTemplate() {
    return {QStringLiteral("Plainleaf (Marrowbook SE Plug-in)"),
            QSize(246, 100),
            true,
            {
                {K::DefPushButton, IDOK, QStringLiteral("转换"), QRect(102, 81, 41, 14), true},
                {K::PushButton, IDCANCEL, QStringLiteral("退出"), QRect(198, 81, 41, 14), true},
                {K::LeftText, IDC_STATIC, QStringLiteral("Epub文件:"), QRect(13, 25, 33, 8), false},
                {K::LeftText, IDC_STATIC, QStringLiteral("Txt文件:"), QRect(13, 45, 28, 8), false},
                {K::Edit, IDC_EPUB_PATH, QString(), QRect(51, 23, 147, 12), true},
                {K::Edit, IDC_TXT_PATH, QString(), QRect(51, 43, 147, 12), true},
                {K::PushButton, IDC_BROWSE_EPUB, QStringLiteral("浏览..."), QRect(201, 22, 31, 14), true},
                {K::PushButton, IDC_BROWSE_TXT, QStringLiteral("浏览..."), QRect(201, 42, 31, 14), true},
                {K::GroupBox, IDC_STATIC, QStringLiteral("请选择您要转换的原始文件和目标文件"), QRect(7, 7, 232, 69), false},
                {K::AutoCheckBox, IDC_BOOK_INFO, QStringLiteral("导出书籍信息"), QRect(14, 61, 57, 10), true},
                {K::AutoCheckBox, IDC_CHAPTER_TITLES, QStringLiteral("导出章节标题"), QRect(76, 61, 57, 10), true},
                {K::AutoRadioButton, IDC_SPEED_FIRST, QStringLiteral("速度优先"), QRect(153, 61, 38, 10), false},
                {K::AutoRadioButton, IDC_ACCURACY_FIRST, QStringLiteral("精度优先"), QRect(197, 61, 38, 10), false},
            }};
}

DialogTemplate AboutDialogTemplate() {
    return {QStringLiteral("关于 Plainleaf"),
            QSize(209, 72),
            false,
            {
                {K::Icon, IDC_STATIC, QString(), QRect(14, 14, 20, 20), false},
                {K::LeftText, IDC_STATIC, QStringLiteral("Plainleaf (v1.0)"), QRect(42, 14, 114, 8), false},
                {K::LeftText, IDC_STATIC, QStringLiteral("Copyright (C) 2025 Plainleaf 开发者"), QRect(42, 38, 114, 8), false},
                {K::DefPushButton, IDOK, QStringLiteral("确定"), QRect(152, 51, 50, 14), true},
                {K::LeftText, IDC_STATIC, QStringLiteral("更多格式转换和排版功能请使用 Marrowbook SE"), QRect(42, 26, 152, 8), false},
            }};
}

}  // namespace

DialogTemplate LoadDialogTemplate(int id) {
    if (id == IDD_PLAINLEAF_DIALOG) return MainDialogTemplate();
    if (id == IDD_ABOUTBOX) return AboutDialogTemplate();
    return {};
}

QString LoadResourceString(int id) {
    if (id == IDS_ABOUTBOX) return QStringLiteral("关于 Plainleaf(&A)...");
    return {};
}

QIcon LoadProgramIcon() {
    return QIcon(QStringLiteral(":/plainleaf/plainleaf.png"));
}
