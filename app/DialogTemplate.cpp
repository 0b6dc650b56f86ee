#include "app/DialogTemplate.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/DialogUnits.h"

namespace {

// Written by CreateDialogControls and read by ControlId, so both must use the same name.
constexpr char kControlIdProperty[] = "controlId";

QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

QWidget* MakeButton(QDialog& dialog, const DialogControl& control) {
    auto* button = new QPushButton(Q(control.text), &dialog);
    button->setDefault(control.kind == ControlKind::DefPushButton);
    return button;
}

// Plain text keeps Qt from guessing that a text with tags in it is rich text.
QWidget* MakeLabel(QDialog& dialog, const DialogControl& control) {
    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(Q(control.text));
    return label;
}

// Reads the dialog's window icon, so the caller must set that icon before creating the controls.
// The picture is a square on the shorter side: a 35 by 40 pixel area gives 35 by 35.
QWidget* MakeIcon(QDialog& dialog, const QRect& pixels) {
    auto* label = new QLabel(&dialog);
    const int side = qMin(pixels.width(), pixels.height());
    label->setPixmap(dialog.windowIcon().pixmap(QSize(side, side)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The gap Windows leaves between a check box's or radio button's mark and its text, narrower than
// the styles' own: the templates' widths were drawn for it, and "速度优先" needs it to show whole.
template <class Button>
QWidget* MakeMarkedButton(QDialog& dialog, const DialogControl& control) {
    auto* button = new Button(Q(control.text), &dialog);
    button->setStyleSheet(QStringLiteral("spacing: 4px"));
    return button;
}

QWidget* MakeGroupBox(QDialog& dialog, const DialogControl& control) {
    auto* group = new QGroupBox(Q(control.text), &dialog);
    // Only a frame: the controls it surrounds are its siblings and must stay above it.
    group->lower();
    return group;
}

QWidget* MakeControl(QDialog& dialog, const DialogControl& control, const QRect& pixels) {
    switch (control.kind) {
        case ControlKind::DefPushButton:
        case ControlKind::PushButton: return MakeButton(dialog, control);
        case ControlKind::LeftText: return MakeLabel(dialog, control);
        case ControlKind::Edit: return new QLineEdit(Q(control.text), &dialog);
        case ControlKind::GroupBox: return MakeGroupBox(dialog, control);
        case ControlKind::AutoCheckBox: return MakeMarkedButton<QCheckBox>(dialog, control);
        case ControlKind::AutoRadioButton: return MakeMarkedButton<QRadioButton>(dialog, control);
        case ControlKind::Icon: return MakeIcon(dialog, pixels);
    }
    return nullptr;
}

void SetWindowFrame(QDialog& dialog, bool appWindow) {
    // A caption with a close box only: no minimise, maximise or help button.
    Qt::WindowFlags flags = (appWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Changing the flags hides a window already on screen, so this belongs before the dialog is
    // shown.
    dialog.setWindowFlags(flags);
}

}  // namespace

std::vector<QWidget*> CreateDialogControls(QDialog& dialog, const DialogTemplate& tmpl) {
    SetWindowFrame(dialog, tmpl.appWindow);
    dialog.setWindowTitle(Q(tmpl.caption));
    dialog.setFont(DialogFont());
    // Measured only after setFont, so that the layout fits the font the controls inherit from the
    // dialog.
    const DialogBaseUnits units = BaseUnitsOf(dialog.font());
    dialog.setFixedSize(MapDialogSize(tmpl.width, tmpl.height, units));

    std::vector<QWidget*> controls;
    // Creation order is also Qt's default tab order, so the template's order decides how Tab
    // moves.
    for (const DialogControl& control : tmpl.controls) {
        const DialogRect& r = control.rect;
        const QRect pixels = MapDialogRect(QRect(r.x, r.y, r.width, r.height), units);
        QWidget* widget = MakeControl(dialog, control, pixels);
        widget->setGeometry(pixels);
        widget->setProperty(kControlIdProperty, control.id);
        // Without a tab stop a control still takes the focus when clicked, as on Windows.
        if (!control.tabStop && widget->focusPolicy() != Qt::NoFocus) widget->setFocusPolicy(Qt::ClickFocus);
        controls.push_back(widget);
    }
    return controls;
}

// A null control and a widget without the property both leave the variant invalid and give
// IDC_STATIC.
int ControlId(const QWidget* control) {
    const QVariant id = control ? control->property(kControlIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : IDC_STATIC;
}
