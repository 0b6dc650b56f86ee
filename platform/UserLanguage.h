#pragma once
// The language the user reads the program in, as the system says it: on Linux the locale
// variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, by the rule of text/UiLanguage.h), on Windows
// the user's UI language (GetUserDefaultUILanguage). Read afresh on each call; a front end
// asks once at its start and hands the answer on.

#include "text/UiLanguage.h"

UiLanguage UserUiLanguage();
