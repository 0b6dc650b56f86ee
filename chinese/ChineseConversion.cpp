#include "chinese/ChineseConversion.h"

#include <opencc/opencc.h>

#include <algorithm>
#include <array>
#include <exception>
#include <new>

#include "platform/NativePath.h"
#include "platform/Process.h"
#include "text/PathText.h"
#include "text/Utf.h"

struct ChineseConverter {
    ChineseConverter(const std::string& configFile, std::u16string_view config, std::u16string_view folder)
        : opencc(configFile), config(config), folder(folder) {}
    opencc::SimpleConverter opencc;
    std::u16string config, folder;  // what opened it, for the pool's further converters
};

namespace {

constexpr std::array<std::u16string_view, 10> kConfigNames = {u"s2t",   u"t2s",  u"s2tw", u"tw2s", u"s2twp",
                                                              u"tw2sp", u"s2hk", u"hk2s", u"t2tw", u"t2hk"};

// OpenCC tells a missing file as "NAME not found or not accessible.".
constexpr std::string_view kNotFoundSuffix = " not found or not accessible.";

// Where the dictionaries are when the caller names no folder: OpenCC's own place on Linux (its
// package's), the folder "opencc" beside the program on Windows.
std::u16string DefaultFolder() {
#ifdef PLAINLEAF_OPENCC_BESIDE_PROGRAM
    const std::u16string program = Utf8ToUtf16(CurrentExecutable());
    return JoinPath(FolderOf(program), u"opencc");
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
    const std::u16string name = std::u16string(config) + u".json";
    const std::u16string base = folder.empty() ? DefaultFolder() : std::u16string(folder);
    // OpenCC opens its files by char paths, and finds the dictionaries beside the configuration.
    const std::string file = base.empty() ? Utf16ToUtf8(name) : PathForNarrowApis(JoinPath(base, name));
    try {
        ChineseOpening opening;
        opening.converter = std::make_shared<const ChineseConverter>(file, config, folder);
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

ChineseConverterPool::ChineseConverterPool(std::shared_ptr<const ChineseConverter> first)
    : config_(first->config), folder_(first->folder) {
    free_.push_back(std::move(first));
}

std::shared_ptr<const ChineseConverter> ChineseConverterPool::Take() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!free_.empty()) {
            std::shared_ptr<const ChineseConverter> converter = std::move(free_.back());
            free_.pop_back();
            return converter;
        }
        if (!opening_ && canOpenMore_) {
            // One thread at a time opens another, outside the lock: the others may take back
            // a converter that is given back meanwhile.
            opening_ = true;
            lock.unlock();
            ChineseOpening opened = OpenChineseConverter(config_, folder_);
            lock.lock();
            opening_ = false;
            returned_.notify_all();
            if (opened.converter) return opened.converter;
            canOpenMore_ = false;  // the first one opened; these will do
            continue;
        }
        returned_.wait(lock);
    }
}

void ChineseConverterPool::Give(std::shared_ptr<const ChineseConverter> converter) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(converter));
    }
    returned_.notify_one();
}

void ChineseConverterPool::Convert(std::u16string& text) {
    std::shared_ptr<const ChineseConverter> converter = Take();
    // Given back on every way out, an exception's too.
    struct Return {
        ChineseConverterPool& pool;
        std::shared_ptr<const ChineseConverter>& converter;
        ~Return() { pool.Give(std::move(converter)); }
    } giveBack{*this, converter};
    ConvertChinese(*converter, text);
}
