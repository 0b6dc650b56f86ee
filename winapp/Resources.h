#pragma once
// The resources of the program in the user's language. The resource script holds the dialogs and
// the string table once per language (its LANGUAGE blocks); the program asks for the block of
// its language by name rather than leaving the choice to the system's search, so that a
// Traditional Chinese or Hong Kong UI language finds the Chinese dialogs, and every other one the
// English dialogs.

#include <windows.h>

#include <string>

#include "text/UiLanguage.h"

// The language id of the resource script's block for the language.
WORD ResourceLanguageOf(UiLanguage language);

// The dialog template with this id in the language's block; nullptr when there is none.
const DLGTEMPLATE* FindDialogResource(HINSTANCE instance, int id, UiLanguage language);

// String id of the language's string table; empty when there is none.
std::wstring LoadStringResource(HINSTANCE instance, int id, UiLanguage language);
