#pragma once
// The two languages the program speaks to its user, how a locale name or a Windows language id
// picks one, and a text given in both. Chinese is the program's own language; everyone else is
// told everything in English. What the program writes into a book's text is data, not
// interface, and is the same in every language.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum class UiLanguage { Chinese, English };

// The language of a locale name as the environment gives it ("zh", "zh_CN", "zh_TW.UTF-8",
// "zh_HK@stroke", "en_GB", "C", "POSIX"): Chinese for the language "zh", English otherwise.
// Whether that locale is installed does not matter.
UiLanguage LanguageOfLocaleName(std::string_view locale);

// The rule of gettext, from the values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG (nullptr or
// empty: not set). The locale is the first of the last three that is set; nothing set is the C
// locale. In the C locale ("C" or "POSIX") the language is English and LANGUAGE is not looked at.
// Otherwise LANGUAGE, a list of names separated by ':', decides by the first of them that names
// Chinese or English; failing that, the locale's own name decides.
UiLanguage LanguageOfLocaleVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// The language of a Windows language id (LANGID): Chinese when its primary language is Chinese
// (0x04: Simplified, Traditional, Hong Kong, Macao, Singapore), English otherwise.
UiLanguage LanguageOfWindowsLangId(std::uint16_t langId);

// One text of the interface in both languages. An English text still missing (empty) is
// replaced by the Chinese one, so that a message is never empty and never half of each.
template <class Text>
struct Translation {
    Text chinese;
    Text english;

    constexpr Text In(UiLanguage language) const {
        return language == UiLanguage::English && !english.empty() ? english : chinese;
    }
};

// The pattern with "%1" to "%9" replaced by the arguments, in whatever order the language puts
// them; a "%" followed by anything else stays as it is.
template <class C>
std::basic_string<C> FormatText(std::basic_string_view<C> pattern,
                                std::initializer_list<std::basic_string_view<C>> arguments) {
    std::basic_string<C> text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::size_t index = i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - C('1')) : 9;
        if (pattern[i] == C('%') && index < arguments.size()) {
            text += arguments.begin()[index];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}
