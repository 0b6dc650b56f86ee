/*
 * Reduces a locale name, the gettext variables or a Windows language id to one of the two
 * interface languages. Names are cut to their language part and compared without regard to ASCII
 * case; input that names neither language ends as English.
 */
#include "text/UiLanguage.h"

#include <algorithm>

#include "text/Ascii.h"

namespace {

// The language part of a locale name: what comes before '_', '.' or '@'.
std::string_view LanguagePart(std::string_view locale) {
    // With no delimiter the search gives npos, which min turns into the whole length:
    // "zh_TW.UTF-8" is cut at 2, "zh" stays whole.
    return locale.substr(0, std::min(locale.find_first_of("_.@"), locale.size()));
}

bool IsSet(const char* value) { return value && *value; }

}  // namespace

UiLanguage LanguageOfLocaleName(std::string_view locale) {
    return EqualsIgnoringAsciiCase(LanguagePart(locale), "zh") ? UiLanguage::Chinese : UiLanguage::English;
}

UiLanguage LanguageOfLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                                     const char* lang) {
    const char* locale = "C";
    for (const char* value : {lcAll, lcMessages, lang})
        if (IsSet(value)) {
            locale = value;
            break;
        }
    // gettext leaves LANGUAGE aside in the C locale, whose output POSIX defines.
    const std::string_view name(locale);
    if (name == "C" || name == "POSIX") return UiLanguage::English;
    if (IsSet(language)) {
        std::string_view list(language);
        while (!list.empty()) {
            const std::size_t colon = std::min(list.find(':'), list.size());
            const std::string_view part = LanguagePart(list.substr(0, colon));
            if (EqualsIgnoringAsciiCase(part, "zh")) return UiLanguage::Chinese;
            if (EqualsIgnoringAsciiCase(part, "en")) return UiLanguage::English;
            // The last name has no colon after it, so the step is capped: "fr:zh" loses 3
            // characters, "fr" only 2.
            list.remove_prefix(std::min(colon + 1, list.size()));
        }
    }
    return LanguageOfLocaleName(name);
}

UiLanguage LanguageOfWindowsLangId(std::uint16_t langId) {
    constexpr std::uint16_t kPrimaryChinese = 0x04;
    // The low ten bits hold the primary language: 0x0804 and 0x0C04 both give 0x04.
    return (langId & 0x3FF) == kPrimaryChinese ? UiLanguage::Chinese : UiLanguage::English;
}
