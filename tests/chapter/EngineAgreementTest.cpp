// The engine's text for every spine chapter of the corpus books against the text that a browser
// gives for the same chapter's document.body.innerText (innertext/*.json in the corpus folder).

#include "chapter/MarkupToTextByEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "epub/ChapterPath.h"
#include "book/EpubBook.h"
#include "book/PrepareBook.h"
#include "chapter/ReadChapterText.h"
#include "text/HtmlEntities.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Chapters identical to the browser's text, out of all chapters of the corpus. The level already
// reached: raise it when the engine gets better, never lower it.
constexpr int kIdenticalChapters = 755;

// Just enough JSON for the reference files: objects, arrays, strings; other values are skipped.
class Json {
public:
    // Holds one document, read once from front to back: i_ only moves forward, so a second Parse
    // of the same object would go on where the first one stopped.
    explicit Json(std::string text) : s_(std::move(text)) {}

    // Which member is filled tells the kind of value. A number, true, false or null leaves all
    // three empty, and so looks the same as an empty string or a key that the file lacks.
    struct Value {
        std::u16string string;
        std::vector<Value> array;
        std::map<std::string, Value> object;
    };

    // Reads the value at i_ and recurses through Array and Object for nested ones. False means
    // malformed or cut-off text; v may then be partly filled. What follows the root value is not
    // looked at.
    bool Parse(Value& v) {
        Space();
        if (i_ >= s_.size()) return false;
        if (s_[i_] == '"') return String(v.string);
        if (s_[i_] == '[') return Array(v);
        if (s_[i_] == '{') return Object(v);
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']') ++i_;  // number, true, null
        return true;
    }

private:
    void Space() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Steps past the character even when it is the wrong one. That does no harm, as every caller
    // then returns false and parsing ends.
    bool Expect(char c) {
        Space();
        return i_ < s_.size() && s_[i_++] == c;
    }
    // Called with i_ on the opening bracket. The empty array is settled before the loop, because
    // the loop body expects at least one value.
    bool Array(Value& v) {
        ++i_;
        Space();
        if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
        do {
            v.array.emplace_back();
            if (!Parse(v.array.back())) return false;
            // The condition below steps past the comma as part of the test; ++i_ is nonzero there,
            // so it cannot end the loop itself.
            Space();
        } while (i_ < s_.size() && s_[i_] == ',' && ++i_);
        return Expect(']');
    }
    bool Object(Value& v) {
        ++i_;
        Space();
        if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
        do {
            std::u16string key;
            Space();
            // The order matters: the key must be read before it can select the entry that Parse
            // fills.
            if (!String(key) || !Expect(':') || !Parse(v.object[U8(key)])) return false;
            Space();
        } while (i_ < s_.size() && s_[i_] == ',' && ++i_);
        return Expect('}');
    }
    // Appends to out. Plain bytes gather in raw and are converted together, so a character of
    // several UTF-8 bytes is not cut apart.
    bool String(std::u16string& out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        std::string raw;
        for (++i_; i_ < s_.size() && s_[i_] != '"'; ++i_) {
            if (s_[i_] != '\\') {
                raw += s_[i_];
                continue;
            }
            if (++i_ >= s_.size()) return false;
            char e = s_[i_];
            if (e == 'u') {
                if (i_ + 4 >= s_.size()) return false;
                // What came before the escape must go out first, or it would land behind the
                // escaped character.
                out += U16(raw);
                raw.clear();
                out += static_cast<char16_t>(std::stoi(s_.substr(i_ + 1, 4), nullptr, 16));
                // i_ was on the u and is now on the last digit; the loop's own ++i_ moves past it.
                i_ += 4;
            } else {
                // Letters pair up by position: n is at 0 and gives the line feed. Characters not
                // listed, such as the quote, the backslash and the slash, stand for themselves.
                const std::string from = "nrtbf", to = "\n\r\t\b\f";
                std::size_t k = from.find(e);
                raw += k == std::string::npos ? e : to[k];
            }
        }
        out += U16(raw);
        // Steps past the closing quote; false if the text ended before one came.
        return i_++ < s_.size();
    }

    std::string s_;
    std::size_t i_ = 0;
};

// Brings the browser's bare line feeds to the CR LF that the engine's text is compared with.
std::u16string WithCrLf(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

// Text with its invisible characters spelled out, for the report of a difference.
std::string Visible(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\n') out += u"\\n";
        else if (c == u'\r') out += u"\\r";
        else if (c == u'\t') out += u"\\t";
        else if (c < 0x20 || c == 0xA0 || c == 0xAD || c == 0x3000 || (c >= 0x2000 && c <= 0x200F) || c == 0xFEFF) {
            // A 16-bit unit needs four hex digits, so with the backslash, the u and the terminator
            // 7 of the 12 bytes are used.
            char hex[12];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            out += U16(hex);
        } else {
            out += c;
        }
    }
    return U8(out);
}

// Where one text is the beginning of the other, the difference is at the shorter one's end. The
// excerpt starts up to 40 units earlier: a difference at 100 shows units 60 to 159.
std::string FirstDifference(const std::u16string& got, const std::u16string& want) {
    std::size_t at = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
    std::size_t from = at > 40 ? at - 40 : 0;
    std::ostringstream s;
    s << "at " << at << " (lengths " << got.size() << " and " << want.size() << ")\n      engine:  \""
      << Visible(std::u16string_view(got).substr(from, 100)) << "\"\n      browser: \""
      << Visible(std::u16string_view(want).substr(from, 100)) << "\"";
    return s.str();
}

struct Tally {
    int chapters = 0;
    int identical = 0;
    std::vector<std::string> differences;
};

// ASSERT macros return from this function alone, so a book that cannot be read fails the test
// while the loop in the test goes on to the next book.
void CompareBook(const fs::path& reference, Tally& tally) {
    Json::Value root;
    ASSERT_TRUE(Json(ReadBytes(reference.string())).Parse(root)) << reference;
    // The reference lies in innertext, so two steps up is the corpus folder, where the book's name
    // is looked up.
    fs::path epub = reference.parent_path().parent_path() / U8(root.object["book"].string);
    EpubBook book(U16(epub.string()));
    ASSERT_TRUE(PrepareBook(book)) << epub;
    for (Json::Value& chapter : root.object["chapters"].array) {
        if (chapter.object["parsedAs"].string == u"missing") continue;
        const std::u16string& href = chapter.object["href"].string;
        std::u16string path = ResolveChapterPath(book, href);
        ASSERT_FALSE(path.empty()) << epub.filename() << " " << U8(href);
        std::u16string got = MarkupToTextByEngine(ReadChapterText(path));
        std::u16string want = WithCrLf(chapter.object["innerText"].string);
        ++tally.chapters;
        if (got == want) {
            ++tally.identical;
            continue;
        }
        tally.differences.push_back(epub.filename().string() + " " + U8(href) + " (" +
                                    U8(chapter.object["parsedAs"].string) + ") " + FirstDifference(got, want));
    }
}

TEST(EngineAgreement, GivesTheBrowsersTextForTheCorpusChapters) {
    ScratchWorkRoot temp;
    std::vector<fs::path> references;
    for (const auto& entry : fs::directory_iterator(fs::path(PLAINLEAF_CORPUS_DIR) / "innertext"))
        if (entry.path().extension() == ".json") references.push_back(entry.path());
    // A folder is listed in no fixed order; sorting keeps the report the same from run to run.
    std::sort(references.begin(), references.end());
    ASSERT_FALSE(references.empty());

    Tally tally;
    for (const fs::path& reference : references) CompareBook(reference, tally);

    std::cout << "Engine agreement: " << tally.identical << " of " << tally.chapters << " chapters identical ("
              << (100.0 * tally.identical / std::max(tally.chapters, 1)) << "%)\n";
    for (const std::string& d : tally.differences) std::cout << "  differs: " << d << "\n";
    EXPECT_GE(tally.identical, kIdenticalChapters) << "agreement fell below the level already reached";
    // Guards against new chapters that disagree, which the fixed count would miss: 755 identical
    // pass among 778 chapters (75500 against 75466) but not among 779 (75563).
    EXPECT_GE(tally.identical * 100, tally.chapters * 97) << "fewer than 97% of the chapters agree";
}

}  // namespace
