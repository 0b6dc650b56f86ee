/*
 * Turns the Windows language identifier into a UiLanguage through LanguageOfWindowsLangId.
 */
#include "platform/UserLanguage.h"

#include <windows.h>

UiLanguage UserUiLanguage() { return LanguageOfWindowsLangId(GetUserDefaultUILanguage()); }
