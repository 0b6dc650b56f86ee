#pragma once
// Where a dialog whose template gives no place of its own opens: centred over its owner, or on
// the work area of its monitor when it has none, and kept inside that work area.

#include <windows.h>

void CenterWindow(HWND window, HWND owner);
