/*
 * Hands the four locale variables, null where unset, to LanguageOfLocaleVariables.
 */
#include "platform/UserLanguage.h"

#include <cstdlib>

UiLanguage UserUiLanguage() {
    return LanguageOfLocaleVariables(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                     std::getenv("LANG"));
}
