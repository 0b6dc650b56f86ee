// The Convert command without any toolkit: its outcomes as a shell sees them.

#include "frontend/ConvertCommand.h"

#include <gtest/gtest.h>

#include <functional>

#include "frontend/DialogRules.h"
#include "support/TestFiles.h"

namespace {

// Answers the command in place of real dialogs and notes what it was shown. told and captions grow
// together for messages and questions, but icons grows for messages alone, so its positions match
// theirs just as long as no question was asked. The arguments are views, so their text is copied
// into strings that outlast the call.
struct RecordingShell : DialogShell {
    std::vector<std::u16string> told;  // text, in the order shown
    std::vector<std::u16string> captions;
    std::vector<MessageIcon> icons;
    bool answer = false;
    std::vector<std::u16string> opened;
    // Runs after the box is noted and before the call returns, so a test can look at the disk
    // while the command is still waiting for the box. Left empty, it is skipped; calling an empty
    // std::function would throw.
    std::function<void()> whileShown;

    void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) override {
        told.emplace_back(text);
        captions.emplace_back(caption);
        icons.push_back(icon);
        if (whileShown) whileShown();
    }
    bool AskYesNo(std::u16string_view text, std::u16string_view caption) override {
        told.emplace_back(text);
        captions.emplace_back(caption);
        if (whileShown) whileShown();
        return answer;
    }
    void OpenFile(std::u16string_view path) override { opened.emplace_back(path); }
};

class ConvertCommandTest : public ::testing::Test {
protected:
    ScratchWorkRoot temp{"cache"};
    // The command changes ConversionMode, which outlives a test. It is saved before the body runs
    // and put back in the destructor, which also runs when an ASSERT leaves the body early.
    ConversionModeValue savedMode = ConversionMode;
    ~ConvertCommandTest() override { ConversionMode = savedMode; }

    ConvertRequest Request(const std::string& book, const std::string& target) {
        ConvertRequest request;
        request.source = U16(book);
        request.target = U16(target);
        request.mode = SpeedFirst;
        return request;
    }
    bool WorkFolderExists(const std::string& name) const { return Exists(temp.WorkRoot(name)); }
};

// Each box in both languages: its text ("%1" standing for the target) and its caption.
struct Box {
    std::u16string_view chinese, chineseCaption, english, englishCaption;
};
constexpr Box kMissingSourceBox{u"请选择正确的Epub文件！", u"Plainleaf", u"Please choose an existing EPUB file.",
                                u"Plainleaf"};
constexpr Box kMissingTargetBox{u"请选择文本文件保存位置！", u"Plainleaf",
                                u"Please choose where the text file is to be saved.", u"Plainleaf"};
constexpr Box kEmptyResultBox{u"格式转换失败 或 空的Epub文档！", u"格式转换失败",
                              u"The conversion failed, or the EPUB book is empty.", u"Conversion failed"};
constexpr Box kBadPathBox{u"%1 包含错误的路径。", u"Plainleaf", u"%1 contains an incorrect path.", u"Plainleaf"};
constexpr Box kCompletedBox{u"格式转换完成！\n\n是否需要打开文档？", u"格式转换完成！",
                            u"The conversion is complete.\n\nDo you want to open the text file?",
                            u"Conversion complete"};

TEST_F(ConvertCommandTest, EachOutcomeIsToldOnceInTheDialogsOrderAndLanguage) {
    WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "<p>Hello</p>"}}));
    WriteZip(temp / "Empty.epub", SimpleEpub({}));
    WriteBytes(temp / "keep.txt", "keep");
    const std::string novel = ReadBytes(temp / "Novel.epub");
    struct Case {
        std::string book, target;
        bool yes;
        ConvertOutcome outcome;
        Box told;
        // Whether the book's work folder still exists while the box is on show: true for an empty
        // result and a written file, false where the source, the target or its path is refused.
        bool bookAliveWhileTold;
    };
    const Case cases[] = {
        {"", "", false, ConvertOutcome::MissingSource, kMissingSourceBox, false},
        {"Missing.epub", "out.txt", false, ConvertOutcome::MissingSource, kMissingSourceBox, false},
        {"Novel.epub", "", false, ConvertOutcome::MissingTarget, kMissingTargetBox, false},
        {"Empty.epub", "keep.txt", false, ConvertOutcome::EmptyResult, kEmptyResultBox, true},
        {"Novel.epub", "no/such/folder/out.txt", false, ConvertOutcome::FileError, kBadPathBox, false},
        // The book as its own target: told as a bad path, and the book never opened.
        {"Novel.epub", "Novel.epub", false, ConvertOutcome::TargetIsSource, kBadPathBox, false},
        {"Novel.epub", "out.txt", false, ConvertOutcome::Written, kCompletedBox, true},
        {"Novel.epub", "open.txt", true, ConvertOutcome::Written, kCompletedBox, true},
    };
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English})
        for (const Case& c : cases) {
            const bool english = language == UiLanguage::English;
            SCOPED_TRACE(c.book + " -> " + c.target + (english ? " in English" : " in Chinese"));
            RecordingShell shell;
            shell.answer = c.yes;
            // Drops the five characters of ".epub": Novel.epub has ten, which leaves Novel, the
            // name of its work folder.
            const std::string stem = c.book.empty() ? "" : c.book.substr(0, c.book.size() - 5);
            bool alive = false;
            shell.whileShown = [&] { alive = !stem.empty() && WorkFolderExists(stem); };
            ConvertRequest request =
                Request(c.book.empty() ? "" : temp / c.book, c.target.empty() ? "" : temp / c.target);
            request.withBookInfo = false;
            request.language = language;
            EXPECT_EQ(RunConvertCommand(request, shell).outcome, c.outcome);
            // An ASSERT, since told[0] below must exist.
            ASSERT_EQ(shell.told.size(), 1u);
            EXPECT_EQ(shell.told[0], FormatText<char16_t>(english ? c.told.english : c.told.chinese, {request.target}));
            EXPECT_EQ(shell.captions[0], english ? c.told.englishCaption : c.told.chineseCaption);
            EXPECT_EQ(alive, c.bookAliveWhileTold);
            EXPECT_FALSE(stem.empty() ? false : WorkFolderExists(stem)) << "the work folder goes with the command";
            EXPECT_EQ(shell.opened,
                      c.yes ? std::vector<std::u16string>{request.target} : std::vector<std::u16string>{});
        }
    // Checked after both languages have run: the empty book left the existing target as it was,
    // and naming the book as its own target did not change a byte of it.
    EXPECT_EQ(ReadBytes(temp / "keep.txt"), "keep");
    EXPECT_EQ(ReadBytes(temp / "Novel.epub"), novel);
    // FF FE is the byte order mark of little-endian UTF-16, so each ASCII letter is followed by a
    // zero byte. The length 10 is given below because a string built from the bare literal would
    // end at the first zero.
    EXPECT_EQ(ReadBytes(temp / "out.txt").substr(0, 2), "\xFF\xFE");
    EXPECT_NE(ReadBytes(temp / "out.txt").find(std::string("H\0e\0l\0l\0o\0", 10)), std::string::npos);
}

TEST_F(ConvertCommandTest, TheModeOfTheRequestIsTheOneTheChaptersSee) {
    // The own scanner shows what a style hides; the engine, as a browser, does not.
    WriteZip(temp / "Novel.epub", SimpleEpub({{"c1.xhtml", "<p>shown</p><p style='display:none'>hidden</p>"}}));
    const std::string hidden("h\0i\0d\0d\0e\0n\0", 12);
    for (ConversionModeValue mode : {AccuracyFirst, SpeedFirst}) {
        // Starts from the opposite mode, so a command that ignored the request would leave the
        // wrong value and fail below.
        ConversionMode = mode == SpeedFirst ? AccuracyFirst : SpeedFirst;
        RecordingShell shell;
        ConvertRequest request = Request(temp / "Novel.epub", temp / "out.txt");
        request.mode = mode;
        EXPECT_EQ(RunConvertCommand(request, shell).outcome, ConvertOutcome::Written);
        // One comparison for both directions: the twelve bytes must be there with SpeedFirst and
        // absent with AccuracyFirst. The second run writes over the first run's file, and a stale
        // text would fail here.
        EXPECT_EQ(ReadBytes(temp / "out.txt").find(hidden) != std::string::npos, mode == SpeedFirst) << "mode " << mode;
        EXPECT_EQ(ConversionMode, mode) << "the dialog's value is the request's";
    }
}

}  // namespace
