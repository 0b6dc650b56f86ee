/*
 * Fills the services with the Win32 calls, in the struct's member order.
 */
#include "winapp/DialogServices.h"

#include <shellapi.h>

DialogServices SystemDialogServices() { return {MessageBoxW, GetOpenFileNameW, GetSaveFileNameW, ShellExecuteW}; }
