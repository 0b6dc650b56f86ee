#pragma once
// A dialog described as plain data, the way a resource template describes it, and the Qt widgets
// made from it.

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QDialog;
class QWidget;

enum class ControlKind { DefPushButton, PushButton, LeftText, Edit, GroupBox, AutoCheckBox, AutoRadioButton, Icon };

inline constexpr int IDC_STATIC = -1;

struct DialogControl {
    ControlKind kind = ControlKind::LeftText;
    int id = IDC_STATIC;
    QString text;
    QRect rect;  // dialog units
    bool tabStop = false;
};

struct DialogTemplate {
    QString caption;
    QSize size;              // of the client area, in dialog units
    bool appWindow = false;  // a window of its own in the taskbar, not one owned by another
    std::vector<DialogControl> controls;  // template order, which is also the Tab order
};

// Gives the dialog the template's caption, font, window frame and fixed size, and makes its
// controls in template order. Each control carries its id in the property "controlId"; an Icon
// control shows the dialog's window icon.
std::vector<QWidget*> CreateDialogControls(QDialog& dialog, const DialogTemplate& tmpl);

// The id a control was made with; IDC_STATIC for controls without one.
int ControlId(const QWidget* control);
