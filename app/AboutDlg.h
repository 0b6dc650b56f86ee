#pragma once
// The About box (template 100): the icon, the program's name and version, a notice and "确定".

#include <QDialog>

#include <vector>

#include "text/UiLanguage.h"

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(UiLanguage language, QWidget* parent = nullptr);

    // Every control, in template order.
    const std::vector<QWidget*>& Controls() const { return m_controls; }

private:
    std::vector<QWidget*> m_controls;
};
