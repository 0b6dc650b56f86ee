// Which language the user is spoken to in, from the locale variables or the Windows UI language,
// and the texts that come in both.

#include "text/UiLanguage.h"

#include <gtest/gtest.h>

#include "platform/UserLanguage.h"
#include "support/ScopedState.h"

namespace {

constexpr UiLanguage zh = UiLanguage::Chinese, en = UiLanguage::English;

TEST(UiLanguage, LocaleVariablesInTheOrderOfTheGnuPrograms) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        UiLanguage expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, en},  // nothing set: the C locale
        {"", "", "", "", en},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", zh},
        {nullptr, nullptr, nullptr, "zh", zh},  // no territory
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", zh},
        {nullptr, nullptr, nullptr, "zh_HK.Big5HKSCS@stroke", zh},
        {nullptr, nullptr, nullptr, "ZH_sg", zh},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
        {nullptr, nullptr, nullptr, "de_DE", en},
        {nullptr, nullptr, nullptr, "C", en},
        {nullptr, nullptr, nullptr, "POSIX", en},
        {nullptr, nullptr, nullptr, "zhx_YZ", en},        // not the language "zh"
        {nullptr, nullptr, nullptr, "xx_NOWHERE.9", en},  // a locale no machine has
        {nullptr, "C.UTF-8", "zh_CN", "zh_CN", en},       // LC_ALL comes first
        {nullptr, "", "zh_CN", "en_US", zh},              // then LC_MESSAGES
        {nullptr, nullptr, "", "zh_CN", zh},              // then LANG
        {"zh_CN", "en_US", "C", "C", zh},                 // LANGUAGE before them all
        {"zh_CN", "C", "zh_CN", "zh_CN", en},             // but not in the C locale, as gettext has it
        {"zh_CN", nullptr, nullptr, "POSIX", en},
        {"zh_CN", nullptr, nullptr, nullptr, en},  // nothing set is the C locale too
        {"zh", "C.UTF-8", nullptr, nullptr, zh},   // which C.UTF-8 is not
        {"en", "zh_CN.UTF-8", nullptr, nullptr, en},
        {"fr:de:zh_TW:en", "de_DE", nullptr, nullptr, zh},  // the first of the list that we have
        {"fr:en_GB:zh", "zh_CN", nullptr, nullptr, en},
        {"fr:de", "zh_CN.UTF-8", nullptr, nullptr, zh},  // none we have: the locale decides
        {"::", nullptr, nullptr, "zh_CN", zh},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageOfLocaleVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(UiLanguage, WindowsLanguageIdsByTheirPrimaryLanguage) {
    const std::pair<std::uint16_t, UiLanguage> cases[] = {
        {0x0804, zh}, {0x0404, zh}, {0x0C04, zh}, {0x1404, zh}, {0x1004, zh}, {0x7C04, zh}, {0x0004, zh},
        {0x0409, en}, {0x0809, en}, {0x0411, en}, {0x0412, en}, {0x0407, en}, {0x0000, en}, {0x0400, en},
    };
    for (const auto& [langId, expected] : cases) EXPECT_EQ(LanguageOfWindowsLangId(langId), expected) << langId;
}

TEST(UiLanguage, AMissingEnglishTextIsTheChineseOne) {
    constexpr Translation<std::u16string_view> both{u"转换", u"Convert"}, chineseOnly{u"转换", u""};
    EXPECT_EQ(both.In(zh), u"转换");
    EXPECT_EQ(both.In(en), u"Convert");
    EXPECT_EQ(chineseOnly.In(en), u"转换");
}

TEST(UiLanguage, PlaceholdersInTheOrderTheLanguagePutsThem) {
    using S = std::string_view;
    EXPECT_EQ(FormatText<char>("%2 -> %1", {S("a"), S("b")}), "b -> a");
    EXPECT_EQ(FormatText<char>("100% of %1, %3 stays, %", {S("x")}), "100% of x, %3 stays, %");
    EXPECT_EQ(FormatText<char16_t>(u"对 %1 的访问被拒绝。", {std::u16string_view(u"%2 书.txt"), u"no"}),
              u"对 %2 书.txt 的访问被拒绝。");  // an argument is not looked into
}

#ifndef _WIN32
TEST(UserUiLanguage, FollowsTheEnvironmentAsItIsNow) {
    const ScopedEnv language("LANGUAGE", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "en_US.UTF-8");
    {
        const ScopedLocale chinese(kChineseLocale);
        EXPECT_EQ(UserUiLanguage(), zh);
    }
    {
        const ScopedLocale english(kEnglishLocale);
        EXPECT_EQ(UserUiLanguage(), en);
        const ScopedEnv list("LANGUAGE", "zh_TW:en");
        EXPECT_EQ(UserUiLanguage(), zh);
    }
    const ScopedEnv all("LC_ALL", nullptr);
    EXPECT_EQ(UserUiLanguage(), en);
}
#endif

}  // namespace
