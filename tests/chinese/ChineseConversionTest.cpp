#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "chinese/ChineseConversion.h"
#include "support/TestFiles.h"

using namespace std::string_literals;

namespace {

// One sentence per configuration, each with what makes the configuration itself: phrases that
// are not character for character (头发 -> 頭髮 but 发展 -> 發展; 鼠标 -> 滑鼠, 软件 -> 軟體) and the
// regional forms (裡 in Taiwan, 裏 and 衞 in Hong Kong).
TEST(ChineseConversion, EachConfigurationConvertsItsSentence) {
    struct Case {
        std::u16string_view config, in, out;
    };
    const Case cases[] = {
        {u"s2t", u"头发的发展", u"頭髮的發展"},   {u"t2s", u"頭髮的發展", u"头发的发展"},
        {u"s2tw", u"里面的线", u"裡面的線"},      {u"tw2s", u"裡面的線", u"里面的线"},
        {u"s2twp", u"鼠标和软件", u"滑鼠和軟體"}, {u"tw2sp", u"滑鼠和軟體", u"鼠标和软件"},
        {u"s2hk", u"卫生的里面", u"衞生的裏面"},  {u"hk2s", u"衞生的裏面", u"卫生的里面"},
        {u"t2tw", u"裏面的線", u"裡面的線"},      {u"t2hk", u"衛生", u"衞生"},
    };
    ASSERT_EQ(std::size(cases), ChineseConfigNames().size());
    for (const Case& c : cases) {
        const ChineseOpening opened = OpenChineseConverter(c.config);
        ASSERT_TRUE(opened.converter) << std::string(c.config.begin(), c.config.end());
        EXPECT_EQ(ConvertedChinese(*opened.converter, c.in), c.out);
    }
}

TEST(ChineseConversion, KeepsWhatIsNotChineseAndLineBreaksAndNuls) {
    const ChineseOpening opened = OpenChineseConverter(u"s2t");
    ASSERT_TRUE(opened.converter);
    const std::u16string text = u"Chapter 1\r\n\r\n头发\0发展 \U0001F600 é"s;
    EXPECT_EQ(ConvertedChinese(*opened.converter, text), u"Chapter 1\r\n\r\n頭髮\0發展 \U0001F600 é"s);
    EXPECT_EQ(ConvertedChinese(*opened.converter, u""), u"");
}

TEST(ChineseConversion, TellsAnUnknownConfigurationAndAMissingDictionary) {
    for (std::u16string_view name : {u"", u"S2T", u"s2t.json", u"t2jp", u"../s2t"}) {
        const ChineseOpening opened = OpenChineseConverter(name);
        EXPECT_FALSE(opened.converter);
        EXPECT_EQ(opened.problem, ChineseProblem::UnknownConfig);
    }
    // A configuration whose dictionary is not there: the file is named.
    TempFolder folder;
    WriteBytes(
        folder / "s2t.json",
        R"({"name": "x", "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "NoSuchPhrases.ocd2"}},)"
        R"( "conversion_chain": [{"dict": {"type": "ocd2", "file": "NoSuchPhrases.ocd2"}}]})");
    WriteBytes(folder / "t2s.json", "{ not json");
    const ChineseOpening missing = OpenChineseConverter(u"s2t", folder.wpath());
    EXPECT_FALSE(missing.converter);
    EXPECT_EQ(missing.problem, ChineseProblem::MissingDictionary);
    EXPECT_NE(missing.detail.find(u"NoSuchPhrases.ocd2"), std::u16string::npos);
    const ChineseOpening bad = OpenChineseConverter(u"t2s", folder.wpath());
    EXPECT_FALSE(bad.converter);
    EXPECT_EQ(bad.problem, ChineseProblem::BadDictionary);
}

// Threads converting at once through one pool, each with a converter that no other holds, give
// what one converter gives.
TEST(ChineseConversion, APoolServesThreadsAtOnce) {
    const ChineseOpening opened = OpenChineseConverter(u"s2twp");
    ASSERT_TRUE(opened.converter);
    const std::u16string expected = ConvertedChinese(*opened.converter, u"鼠标和软件的头发");
    ChineseConverterPool pool(opened.converter);
    std::vector<std::u16string> results(8 * 25);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                std::u16string text = u"鼠标和软件的头发";
                pool.Convert(text);
                results[t * 25 + i] = std::move(text);
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::u16string& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
