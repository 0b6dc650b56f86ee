/*
 * Measures the monitor and the window, leaving the window where it is if either call fails, then
 * computes a top left corner, clamps it and moves the window without resizing or activating it.
 */
#include "winapp/CenterWindow.h"

#include <algorithm>

void CenterWindow(HWND window, HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT rect, over;
    if (!GetMonitorInfoW(MonitorFromWindow(owner ? owner : window, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
        !GetWindowRect(window, &rect))
        return;
    const RECT& area = monitor.rcWork;
    if (!owner || !GetWindowRect(owner, &over)) over = area;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // An owner from 100 to 500 and a box 200 wide give 100 + (400 - 200) / 2 = 200.
    int x = over.left + (over.right - over.left - width) / 2;
    int y = over.top + (over.bottom - over.top - height) / 2;
    // An owner near the screen's edge must not push the box off it.
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - width));
    // The maximum is applied last, so a box taller than the work area keeps its top edge visible.
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
