#include "winapp/Resources.h"

namespace {

// A resource's bytes in the language's block; nullptr when it has none.
const void* FindResourceData(HINSTANCE instance, LPCWSTR type, LPCWSTR name, UiLanguage language) {
    HRSRC found = FindResourceExW(instance, type, name, ResourceLanguageOf(language));
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace

WORD ResourceLanguageOf(UiLanguage language) {
    return language == UiLanguage::English ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                           : MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}

const DLGTEMPLATE* FindDialogResource(HINSTANCE instance, int id, UiLanguage language) {
    return static_cast<const DLGTEMPLATE*>(FindResourceData(instance, RT_DIALOG, MAKEINTRESOURCEW(id), language));
}

std::wstring LoadStringResource(HINSTANCE instance, int id, UiLanguage language) {
    // Strings are kept sixteen to a block, each as its length and then its characters.
    const auto* entry =
        static_cast<const WCHAR*>(FindResourceData(instance, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language));
    if (!entry) return {};
    for (int skip = id % 16; skip > 0; --skip) entry += 1 + *entry;
    return std::wstring(entry + 1, *entry);
}
