#pragma once
// Simplified <-> Traditional Chinese by OpenCC's dictionaries, phrase by phrase (鼠标 -> 滑鼠 with
// s2twp), on the core's UTF-16 text.
//
//   ChineseOpening opened = OpenChineseConverter(u"s2t");
//   if (!opened.converter) Tell(opened.problem, opened.detail);
//   ConvertChinese(*opened.converter, text);
//
// A converter is a handle of its own for one conversion: OpenCC does not promise that one
// converter may serve several threads at once, so each conversion (or thread) opens its own.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <vector>
#include <string>
#include <string_view>

// The configurations, by OpenCC's names: s2t t2s s2tw tw2s s2twp tw2sp s2hk hk2s t2tw t2hk.
std::span<const std::u16string_view> ChineseConfigNames();
bool IsChineseConfigName(std::u16string_view name);

struct ChineseConverter;  // opaque: OpenCC's converter and the dictionaries it holds

enum class ChineseProblem {
    None,
    UnknownConfig,      // not one of ChineseConfigNames()
    MissingDictionary,  // detail: the file that is missing
    BadDictionary,      // detail: the file, or OpenCC's words, when a file cannot be read as one
};

struct ChineseOpening {
    std::shared_ptr<const ChineseConverter> converter;  // null when a problem kept it from opening
    ChineseProblem problem = ChineseProblem::None;
    std::u16string detail;
};

// Opens the configuration's converter with its dictionaries from folder (empty: where OpenCC
// keeps them on this system).
ChineseOpening OpenChineseConverter(std::u16string_view config, std::u16string_view folder = {});

// Converts text in place. Text that is not Chinese stays as it is; a lone surrogate becomes U+FFFD.
void ConvertChinese(const ChineseConverter& converter, std::u16string& text);
std::u16string ConvertedChinese(const ChineseConverter& converter, std::u16string_view text);

// The converters of one conversion whose chapters are converted on several threads: each call
// takes a converter that no other thread holds at that moment, the given one or another of the
// same configuration, opened when all are busy (so a book converted on one thread opens no more).
class ChineseConverterPool {
public:
    explicit ChineseConverterPool(std::shared_ptr<const ChineseConverter> first);
    ChineseConverterPool(const ChineseConverterPool&) = delete;
    ChineseConverterPool& operator=(const ChineseConverterPool&) = delete;

    void Convert(std::u16string& text);

private:
    std::shared_ptr<const ChineseConverter> Take();
    void Give(std::shared_ptr<const ChineseConverter> converter);

    const std::u16string config_, folder_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::shared_ptr<const ChineseConverter>> free_;
    bool opening_ = false;
    bool canOpenMore_ = true;
};
