#pragma once
// The Qt widgets made from a dialog template (frontend/DialogTemplates.h).

#include <vector>

#include "frontend/DialogTemplates.h"

class QDialog;
class QWidget;

// Gives the dialog the template's caption, font, window frame and fixed size, and makes its
// controls in template order. Each control carries its id in the property "controlId"; an Icon
// control shows the dialog's window icon.
std::vector<QWidget*> CreateDialogControls(QDialog& dialog, const DialogTemplate& tmpl);

// The id a control was made with; IDC_STATIC for controls without one.
int ControlId(const QWidget* control);
