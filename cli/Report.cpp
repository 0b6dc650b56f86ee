/*
 * Writes the result of a book as one flat JSON line, reads such lines back and merges whole
 * reports into a summary. FormatReportLine and ParseReportLine are the two directions of one
 * format, so a member renamed in one must be renamed in the other. MergeReports parses line by
 * line, keeps one line per absolute book path, tallies what is left and, given a list, looks for
 * its books among the keys. Bad reports and lines are told on err and passed over, and the return
 * value remembers them.
 */
#include "cli/Report.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>

#include "cli/Library.h"
#include "frontend/CommandLineTexts.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/UserPath.h"
#include "text/Utf.h"

namespace {

// Control characters must be escaped, above all the newline, since a report is split at raw
// newlines before it is parsed. Bytes from 0x80 up go out unchanged, so the text should already be
// UTF-8.
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out += {'\\', c};
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else out += c;
    }
    out += '"';
}

// An absent figure is written as null, which keeps "not known" apart from a count of 0.
void AppendJsonNumber(std::string& out, const std::optional<std::uint64_t>& value) {
    out += value ? std::to_string(*value) : "null";
}

// A reader of the flat objects that FormatReportLine writes: strings, numbers and null.
class FlatJson {
public:
    // Keeps a view, not a copy: the text must outlive the reader.
    explicit FlatJson(std::string_view text) : text_(text) {}

    // Calls member(name) for each member, the reader then standing at its value; false when the
    // text is not one whole flat object.
    template <class OnMember>
    bool Read(OnMember member) {
        Blank();
        if (!Take('{')) return false;
        Blank();
        if (Take('}')) return AtEnd();
        for (;;) {
            std::string name;
            Blank();
            // After a comma another name must follow, so {"a":1,} is refused.
            if (!String(name)) return false;
            Blank();
            if (!Take(':')) return false;
            Blank();
            // The callback has to consume exactly the value; whatever it leaves unread makes the
            // test for a comma or brace below fail.
            if (!member(name)) return false;
            Blank();
            if (Take('}')) return AtEnd();
            if (!Take(',')) return false;
        }
    }

    // Appends the decoded text to out without clearing it first, and out may hold a part of the
    // string when this returns false. An unclosed string, a raw control character or an unknown
    // escape is refused.
    bool String(std::string& out) {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ == text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/': out += e; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    std::optional<char32_t> unit = Hex4();
                    if (!unit) return false;
                    char32_t cp = *unit;
                    if (IsHighSurrogate(cp) && text_.substr(at_, 2) == "\\u") {
                        at_ += 2;
                        std::optional<char32_t> low = Hex4();
                        if (!low || !IsLowSurrogate(*low)) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    std::u16string units;
                    AppendCodePoint(units, cp);
                    out += Utf16ToUtf8(units);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    // A number or null; *value stays empty for null.
    bool Number(std::optional<double>& value) {
        // substr throws for a start beyond the end, but at_ never passes the text's size: each
        // step forward follows a check that the characters are there.
        if (text_.substr(at_, 4) == "null") {
            at_ += 4;
            value.reset();
            return true;
        }
        double number = 0;
        const char* begin = text_.data() + at_;
        const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), number);
        if (error != std::errc() || end == begin) return false;
        at_ += static_cast<std::size_t>(end - begin);
        value = number;
        return true;
    }

    // Any value, not kept.
    bool Skip() {
        std::string ignored;
        std::optional<double> number;
        // The first character decides. true, false, arrays and nested objects are read by neither
        // branch, so a member with such a value makes the whole line unreadable, even under an
        // unknown name.
        return (at_ < text_.size() && text_[at_] == '"') ? String(ignored) : Number(number);
    }

private:
    bool Take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // A newline is no blank, as the text is a single line by now; '\r' is one, so a report with CR
    // LF line ends reads too.
    void Blank() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
    }
    // Only blanks may follow the closing brace: two objects on one line are refused.
    bool AtEnd() {
        Blank();
        return at_ == text_.size();
    }
    // All four characters must be hex digits; at_ moves only on success, past the digits.
    std::optional<char32_t> Hex4() {
        if (at_ + 4 > text_.size()) return std::nullopt;
        unsigned value = 0;
        const char* begin = text_.data() + at_;
        if (std::from_chars(begin, begin + 4, value, 16).ptr != begin + 4) return std::nullopt;
        at_ += 4;
        return static_cast<char32_t>(value);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Outcomes of a book that was really tried. "skipped" and any other word are not attempts, and
// MergeReports does not let them displace one.
bool IsAttempt(const std::string& outcome) {
    return outcome == "converted" || outcome == "lost-chapters" || outcome == "failed";
}

}  // namespace

// Converts to UTF-16 and back. List entries take the same way before they are looked up in
// MergeReports, so both sides end up with the same spelling.
std::string ReportSpelling(std::string_view path) { return Utf16ToUtf8(Utf8ToUtf16(path)); }

std::string FormatReportLine(const ReportLine& line) {
    std::string out = "{\"book\":";
    AppendJsonString(out, ReportSpelling(line.book));
    out += ",\"target\":";
    AppendJsonString(out, ReportSpelling(line.target));
    out += ",\"outcome\":";
    AppendJsonString(out, line.outcome);
    out += ",\"cause\":";
    AppendJsonString(out, ReportSpelling(line.cause));
    out += ",\"chapters\":";
    AppendJsonNumber(out, line.chapters);
    out += ",\"characters\":";
    AppendJsonNumber(out, line.characters);
    out += ",\"bytes\":";
    AppendJsonNumber(out, line.bytes);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", line.seconds);
    out += ",\"seconds\":";
    out += seconds;
    out += ",\"restarts\":" + std::to_string(line.restarts) + "}\n";
    return out;
}

std::optional<ReportLine> ParseReportLine(std::string_view text) {
    ReportLine line;
    FlatJson json(text);
    bool hasBook = false, hasOutcome = false;
    // null leaves the target empty and still succeeds. Counts pass through a double, which holds
    // whole numbers exactly up to 2^53.
    auto count = [&](FlatJson& reader, std::optional<std::uint64_t>& to) {
        std::optional<double> value;
        if (!reader.Number(value)) return false;
        if (value) to = static_cast<std::uint64_t>(*value);
        return true;
    };
    const bool whole = json.Read([&](const std::string& name) {
        if (name == "book") return hasBook = json.String(line.book);
        if (name == "target") return json.String(line.target);
        if (name == "outcome") return hasOutcome = json.String(line.outcome);
        if (name == "cause") return json.String(line.cause);
        if (name == "chapters") return count(json, line.chapters);
        if (name == "characters") return count(json, line.characters);
        if (name == "bytes") return count(json, line.bytes);
        std::optional<double> value;
        if (name == "seconds" || name == "restarts") {
            if (!json.Number(value)) return false;
            if (name == "seconds") line.seconds = value.value_or(0);
            else line.restarts = static_cast<unsigned>(value.value_or(0));
            return true;
        }
        return json.Skip();
    });
    // Book and outcome are required, as merging needs the one for its key and the other for its
    // tally. Other members may be absent and then keep ReportLine's defaults.
    if (!whole || !hasBook || !hasOutcome) return std::nullopt;
    return line;
}

int MergeReports(const std::vector<std::string>& reports, const std::vector<std::string>* list, std::ostream& out,
                 std::ostream& err, UiLanguage language) {
    auto say = [language](CliText id, std::initializer_list<std::string_view> arguments = {}) {
        return Say(id, language, arguments);
    };
    auto number = [](auto value) { return std::to_string(value); };
    bool troubled = false;
    // Lines and list entries meet by their absolute paths: the same book by any spelling.
    AbsolutePaths keys;
    std::map<std::string, ReportLine> books;  // by key, sorted so that the output is stable
    for (const std::string& report : reports) {
        const std::optional<std::u16string> path = FromNativePath(AbsoluteUserPath(report));
        const std::optional<std::string> bytes =
            path ? ReadFileBytes(*path, UINT64_MAX, LetterCase::Exact) : std::nullopt;
        if (!bytes) {
            err << "plainleaf-cli: " << say(CliText::CannotReadReport, {report}) << "\n";
            troubled = true;
            continue;
        }
        // Hides the lambda of the same name inside this loop, hence std::to_string in the message
        // below. Blank lines are counted too, so the number told is the line's place in the file.
        std::size_t number = 0;
        std::string_view rest = *bytes;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view text = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            ++number;
            if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
            std::optional<ReportLine> line = ParseReportLine(text);
            if (!line) {
                err << "plainleaf-cli: " << say(CliText::NotAReportLine, {report, std::to_string(number)}) << "\n";
                troubled = true;
                continue;
            }
            auto [at, added] = books.try_emplace(keys.Of(line->book), *line);
            // The later line wins, except that a non-attempt never replaces an attempt: "failed"
            // then "converted" gives "converted", while "converted" then "skipped" stays
            // "converted". The order of the reports therefore matters.
            if (!added && (IsAttempt(line->outcome) || !IsAttempt(at->second.outcome))) at->second = std::move(*line);
        }
    }

    std::size_t converted = 0, lost = 0, failed = 0, skipped = 0, unfinished = 0;
    std::uint64_t chapters = 0, characters = 0, written = 0;
    double seconds = 0;
    // Points into the map's nodes, so books must not change from here on.
    std::vector<const ReportLine*> failures;
    for (const auto& [key, line] : books) {
        if (line.outcome == "converted" || line.outcome == "lost-chapters") {
            // A book that lost chapters counts as converted as well: lost is a part of converted,
            // not a class beside it.
            ++converted;
            if (line.outcome == "lost-chapters") ++lost;
        } else if (line.outcome == "failed") {
            ++failed;
            failures.push_back(&line);
        } else if (line.outcome == "skipped") ++skipped;
        else ++unfinished;
        chapters += line.chapters.value_or(0);
        characters += line.characters.value_or(0);
        written += line.bytes.value_or(0);
        seconds += line.seconds;
    }
    std::vector<std::string> missing;
    if (list) {
        std::set<std::string> seen;
        for (const std::string& book : *list)
            if (const std::string key = keys.Of(ReportSpelling(book)); !books.count(key) && seen.insert(key).second)
                missing.push_back(book);
    }

    // The strings that number returns live until the end of this statement, so the views made of
    // them hold while say runs.
    out << say(CliText::MergedBooks, {number(books.size()), number(converted)});
    if (lost) out << say(CliText::MergedLostChapters, {number(lost)});
    out << say(CliText::MergedFailedSkippedUnfinished, {number(failed), number(skipped), number(unfinished)});
    if (list) out << say(CliText::MergedMissingFromReports, {number(missing.size())});
    out << say(CliText::SummaryEnd) << "\n";
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", seconds);
    out << say(CliText::MergedFigures, {number(chapters), number(characters), number(written), time}) << "\n";
    if (!failures.empty()) {
        out << say(CliText::MergedFailures) << "\n";
        for (const ReportLine* line : failures) out << "  " << line->book << ": " << line->cause << "\n";
    }
    if (unfinished) {
        out << say(CliText::MergedUnfinished) << "\n";
        // This condition has to pick the same lines as the last branch of the tally above, or the
        // names would not match the count.
        for (const auto& [key, line] : books)
            if (!IsAttempt(line.outcome) && line.outcome != "skipped")
                out << "  " << line.book << " (" << line.outcome << ")\n";
    }
    if (!missing.empty()) {
        out << say(CliText::MergedMissing) << "\n";
        for (const std::string& book : missing) out << "  " << ReportSpelling(book) << "\n";
    }
    out << std::flush;
    // Skipped books and lost chapters alone still give 0. A report that could not be read, or one
    // bad line, gives 1 even though the summary of the rest has been printed.
    return failed || unfinished || !missing.empty() || troubled ? 1 : 0;
}
