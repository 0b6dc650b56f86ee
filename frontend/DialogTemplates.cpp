/*
 * Keeps each dialog as one table of controls with a place per language, and turns it into a ready
 * template for the language asked for. The lookup by id goes through the two per-dialog functions,
 * which build both languages on their first call and afterwards hand out references to the same
 * objects. Those references stay valid until the program ends. Rows are filled by position, so a
 * new field has to go where the existing rows still line up.
 */
#include "frontend/DialogTemplates.h"

#include <array>
#include <cstddef>
#include <optional>

#include "frontend/DialogTexts.h"

namespace {

using K = ControlKind;
using T = DialogText;

// One control in both languages: the same kind, id, text and styles, each language's place.
struct ControlRow {
    ControlKind kind;
    int id;
    // Empty for edit fields and the icon; the built control then gets an empty text.
    std::optional<DialogText> text;
    DialogRect chinese, english;
    bool tabStop = false, startsGroup = false, noPrefix = false;
};

struct TemplateRow {
    int id;
    DialogText caption;
    int chineseWidth, chineseHeight, englishWidth, englishHeight;
    bool appWindow;
};

// Row order becomes the template's control order, so moving a row changes the Tab order. English
// does more than widen: the accuracy-first radio stands beside the speed-first one in Chinese (x
// 197, y 61) but below it in English (x 150, y 74).
constexpr ControlRow kMainControls[] = {
    {K::DefPushButton, kOkCommand, T::ConvertButton, {102, 81, 41, 14}, {186, 95, 50, 14}, true},
    {K::PushButton, kCancelCommand, T::QuitButton, {198, 81, 41, 14}, {243, 95, 50, 14}, true},
    {K::LeftText, IDC_STATIC, T::EpubLabel, {13, 25, 33, 8}, {13, 25, 44, 8}, false, true},
    {K::LeftText, IDC_STATIC, T::TxtLabel, {13, 45, 28, 8}, {13, 45, 44, 8}, false, true},
    {K::Edit, IDC_EPUB_PATH, std::nullopt, {51, 23, 147, 12}, {60, 23, 176, 12}, true},
    {K::Edit, IDC_TXT_PATH, std::nullopt, {51, 43, 147, 12}, {60, 43, 176, 12}, true},
    {K::PushButton, IDC_BROWSE_EPUB, T::BrowseButton, {201, 22, 31, 14}, {240, 22, 46, 14}, true},
    {K::PushButton, IDC_BROWSE_TXT, T::BrowseButton, {201, 42, 31, 14}, {240, 42, 46, 14}, true},
    {K::GroupBox, IDC_STATIC, T::FilesGroup, {7, 7, 232, 69}, {7, 7, 286, 83}},
    {K::AutoCheckBox, IDC_BOOK_INFO, T::BookInfoCheck, {14, 61, 57, 10}, {14, 61, 100, 10}, true},
    {K::AutoCheckBox, IDC_CHAPTER_TITLES, T::ChapterTitlesCheck, {76, 61, 57, 10}, {14, 74, 100, 10}, true},
    {K::AutoRadioButton, IDC_SPEED_FIRST, T::SpeedFirstRadio, {153, 61, 38, 10}, {150, 61, 100, 10}},
    {K::AutoRadioButton, IDC_ACCURACY_FIRST, T::AccuracyFirstRadio, {197, 61, 38, 10}, {150, 74, 100, 10}},
};

// Order here is not top to bottom: the last row, at y 26, shows between the version (y 14) and the
// notice (y 38).
constexpr ControlRow kAboutControls[] = {
    {K::Icon, IDC_STATIC, std::nullopt, {14, 14, 20, 20}, {14, 14, 20, 20}},
    {K::LeftText, IDC_STATIC, T::AboutVersion, {42, 14, 114, 8}, {42, 14, 180, 8}, false, true, true},
    {K::LeftText, IDC_STATIC, T::AboutNotice, {42, 38, 114, 8}, {42, 38, 180, 8}, false, true},
    {K::DefPushButton, kOkCommand, T::AboutOkButton, {152, 51, 50, 14}, {173, 51, 50, 14}, true, true},
    {K::LeftText, IDC_STATIC, T::AboutMore, {42, 26, 152, 8}, {42, 26, 180, 8}, false, true},
};

constexpr TemplateRow kMain{IDD_PLAINLEAF_DIALOG, T::MainCaption, 246, 100, 300, 114, true};
constexpr TemplateRow kAbout{IDD_ABOUTBOX, T::AboutCaption, 209, 72, 230, 72, false};

// A template in one language, its controls held beside it.
template <std::size_t N>
class LanguageTemplate {
public:
    // N comes from the table's length, so adding a row needs no count changed. Any language but
    // English gets the Chinese layout.
    LanguageTemplate(const TemplateRow& row, const ControlRow (&controls)[N], UiLanguage language) {
        const bool english = language == UiLanguage::English;
        for (std::size_t i = 0; i < N; ++i) {
            const ControlRow& c = controls[i];
            controls_[i] = {c.kind,
                            c.id,
                            c.text ? TextOf(*c.text, language) : std::u16string_view(),
                            english ? c.english : c.chinese,
                            c.tabStop,
                            c.startsGroup,
                            c.noPrefix};
        }
        // The last field is a span over controls_, not a copy, and the texts are views, so what
        // TextOf returns must outlive this object.
        template_ = {row.id,
                     TextOf(row.caption, language),
                     english ? row.englishWidth : row.chineseWidth,
                     english ? row.englishHeight : row.chineseHeight,
                     row.appWindow,
                     u"MS Shell Dlg",
                     9,
                     controls_};
    }
    // A copy's template_ would still point into the original's controls_. Deleting the copies also
    // leaves no implicit move.
    LanguageTemplate(const LanguageTemplate&) = delete;
    LanguageTemplate& operator=(const LanguageTemplate&) = delete;

    const DialogTemplate& Get() const { return template_; }

private:
    std::array<DialogControl, N> controls_;
    DialogTemplate template_;
};

}  // namespace

const DialogTemplate& MainDialogTemplate(UiLanguage language) {
    // Static, because the caller receives a reference into it.
    static const LanguageTemplate chinese(kMain, kMainControls, UiLanguage::Chinese);
    static const LanguageTemplate english(kMain, kMainControls, UiLanguage::English);
    return (language == UiLanguage::English ? english : chinese).Get();
}

const DialogTemplate& AboutDialogTemplate(UiLanguage language) {
    static const LanguageTemplate chinese(kAbout, kAboutControls, UiLanguage::Chinese);
    static const LanguageTemplate english(kAbout, kAboutControls, UiLanguage::English);
    return (language == UiLanguage::English ? english : chinese).Get();
}

const DialogTemplate* FindDialogTemplate(int id, UiLanguage language) {
    if (id == IDD_PLAINLEAF_DIALOG) return &MainDialogTemplate(language);
    if (id == IDD_ABOUTBOX) return &AboutDialogTemplate(language);
    return nullptr;
}
