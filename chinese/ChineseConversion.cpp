#include "chinese/ChineseConversion.h"

#include <opencc/opencc.h>

#include <algorithm>
#include <array>
#include <exception>
#include <new>

#include "platform/Process.h"
#include "text/PathText.h"
#include "text/Utf.h"

struct ChineseConverter {
    explicit ChineseConverter(const std::string& configFile) : opencc(configFile) {}
    opencc::SimpleConverter opencc;
};

namespace {

constexpr std::array<std::u16string_view, 10> kConfigNames = {u"s2t",   u"t2s",  u"s2tw", u"tw2s", u"s2twp",
                                                              u"tw2sp", u"s2hk", u"hk2s", u"t2tw", u"t2hk"};

// OpenCC tells a missing file as "NAME not found or not accessible.".
constexpr std::string_view kNotFoundSuffix = " not found or not accessible.";

// Where the dictionaries are when the caller names no folder: OpenCC's own place on Linux (its
// package's), the folder "opencc" beside the program on Windows.
std::string DefaultFolder() {
#ifdef PLAINLEAF_OPENCC_BESIDE_PROGRAM
    const std::u16string program = Utf8ToUtf16(CurrentExecutable());
    return Utf16ToUtf8(JoinPath(FolderOf(program), u"opencc"));
#else
    return {};
#endif
}

ChineseOpening Problem(ChineseProblem problem, std::string_view detail) {
    ChineseOpening opening;
    opening.problem = problem;
    opening.detail = Utf8ToUtf16(detail);
    return opening;
}

}  // namespace

std::span<const std::u16string_view> ChineseConfigNames() { return kConfigNames; }

bool IsChineseConfigName(std::u16string_view name) {
    return std::find(kConfigNames.begin(), kConfigNames.end(), name) != kConfigNames.end();
}

ChineseOpening OpenChineseConverter(std::u16string_view config, std::u16string_view folder) {
    if (!IsChineseConfigName(config)) return Problem(ChineseProblem::UnknownConfig, Utf16ToUtf8(config));
    std::string file = Utf16ToUtf8(config) + ".json";
    const std::string base = folder.empty() ? DefaultFolder() : Utf16ToUtf8(folder);
    if (!base.empty()) file = base + (base.back() == '/' || base.back() == '\\' ? "" : "/") + file;
    try {
        ChineseOpening opening;
        opening.converter = std::make_shared<const ChineseConverter>(file);
        return opening;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        const std::string_view words = error.what();
        if (words.ends_with(kNotFoundSuffix))
            return Problem(ChineseProblem::MissingDictionary, words.substr(0, words.size() - kNotFoundSuffix.size()));
        return Problem(ChineseProblem::BadDictionary, words);
    }
}

std::u16string ConvertedChinese(const ChineseConverter& converter, std::u16string_view text) {
    // OpenCC reads its input up to a NUL: the pieces between NULs go through one by one.
    std::u16string result;
    result.reserve(text.size());
    for (;;) {
        const std::size_t nul = text.find(u'\0');
        const std::u16string_view piece = text.substr(0, nul);
        if (!piece.empty()) AppendUtf8AsUtf16(converter.opencc.Convert(Utf16ToUtf8(piece)), result);
        if (nul == std::u16string_view::npos) break;
        result += u'\0';
        text.remove_prefix(nul + 1);
    }
    return result;
}

void ConvertChinese(const ChineseConverter& converter, std::u16string& text) {
    text = ConvertedChinese(converter, text);
}
