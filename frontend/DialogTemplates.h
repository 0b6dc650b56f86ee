#pragma once
// The two dialogs as plain data, the way their resource templates describe them: caption, size
// and font, and every control with its id, text, place and tab stop, in template order. Each
// dialog has the same controls in both languages; the English texts are longer, so the English
// templates are laid out wider. The Windows program has the same templates compiled from its
// resource script, one set per language (its tests compare the running dialogs with these); the
// other toolkits build their dialogs from this data.

#include <span>
#include <string_view>

#include "frontend/ResourceIds.h"
#include "text/UiLanguage.h"

enum class ControlKind { DefPushButton, PushButton, LeftText, Edit, GroupBox, AutoCheckBox, AutoRadioButton, Icon };

// The command ids of the standard buttons.
inline constexpr int kOkCommand = 1;
inline constexpr int kCancelCommand = 2;

struct DialogRect {
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
};

struct DialogControl {
    ControlKind kind = ControlKind::LeftText;
    int id = IDC_STATIC;
    std::u16string_view text;
    DialogRect rect;
    bool tabStop = false;
    bool startsGroup = false;  // the first control of a group of the arrow keys
    bool noPrefix = false;     // "&" is shown as it is, not as a mnemonic
};

struct DialogTemplate {
    int id = 0;
    std::u16string_view caption;
    int width = 0, height = 0;  // of the client area, in dialog units
    bool appWindow = false;     // a taskbar button of its own
    std::u16string_view fontFace = u"MS Shell Dlg";
    int fontPoints = 9;
    std::span<const DialogControl> controls;  // template order, which is also the Tab order
};

const DialogTemplate& MainDialogTemplate(UiLanguage language);   // 102
const DialogTemplate& AboutDialogTemplate(UiLanguage language);  // 100

// Template 102 or 100; nullptr for another id.
const DialogTemplate* FindDialogTemplate(int id, UiLanguage language);
