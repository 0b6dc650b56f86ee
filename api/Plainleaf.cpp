// The C interface over the core: UTF-8 in and out, every struct checked by its size, every outcome
// a status with the command line's words for it, and no exception ever leaving a function.

#include "plainleaf/plainleaf.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "assembly/BookMetadata.h"
#include "assembly/ChapterWalk.h"
#include "assembly/ConvertBookToFile.h"
#include "assembly/ConvertBookToStream.h"
#include "assembly/TextEncoder.h"
#include "chinese/ChineseConversion.h"
#include "frontend/DialogRules.h"
#include "frontend/DialogTexts.h"
#include "frontend/OutcomeText.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/UserLanguage.h"
#include "platform/UserPath.h"
#include "text/Utf.h"

struct plainleaf_chapters {
    ChapterWalk walk;
    LineEnding lineEnding;
    std::string href, title, text;  // the last chapter's, valid until the next call
};

struct plainleaf_metadata {
    std::string title, creator, publisher, description, language, identifier;
};

namespace {

// A failure found before the core is called: the status and its words.
struct Refusal {
    plainleaf_status status;
    std::string message;
};

// The struct sizes of this header. A caller built against a later one passes more; what it adds
// is not looked at.
template <typename T>
bool KnownSize(const T* value) {
    return value && value->size >= sizeof(T);
}

// The options as the first header had them, before "chinese" was added at their end: a caller of
// that header passes this size, and the fields after it keep their defaults.
constexpr std::size_t kFirstOptionsSize = offsetof(plainleaf_options, chinese);

// The language of the messages: the command line's, by the same rule, read at each call, so that a
// program's messages follow its user's locale as plainleaf-cli's do. (The words for a misuse of
// the interface, a NULL argument or a bad option, are for the programmer and always English.)
UiLanguage MessageLanguage() { return UserUiLanguage(); }

// The message as valid UTF-8 (a path that is not UTF-8 is told with U+FFFD for its bad bytes), cut
// at a character boundary to fit.
void SetMessage(plainleaf_result* result, std::string_view text) {
    if (!result) return;
    std::string clean = Utf16ToUtf8(Utf8ToUtf16(text));
    std::size_t length = std::min(clean.size(), sizeof(result->message) - 1);
    while (length < clean.size() && (static_cast<unsigned char>(clean[length]) & 0xC0) == 0x80) --length;
    std::memcpy(result->message, clean.data(), length);
    result->message[length] = '\0';
}

void Fill(plainleaf_result* result, plainleaf_status status, std::string_view message = {}) {
    if (!result) return;
    result->status = status;
    SetMessage(result, message);
}

plainleaf_status Fail(plainleaf_result* result, const Refusal& refusal) {
    Fill(result, refusal.status, refusal.message);
    return refusal.status;
}

// A result the call may write: NULL, or one whose size covers this header's fields (then it is
// cleared). A result too small is left untouched.
bool StartResult(plainleaf_result* result) {
    if (!result) return true;
    if (result->size < sizeof(plainleaf_result)) return false;
    const std::size_t size = result->size;
    std::memset(result, 0, sizeof(plainleaf_result));
    result->size = size;
    return true;
}

// The value a caller stored in an enum of the header, read as the int it is: C lets any int stand
// there, and reading one outside the enumerators as the enum would be undefined in C++.
template <typename Enum>
int ValueOf(const Enum& stored) {
    std::underlying_type_t<Enum> value;
    std::memcpy(&value, &stored, sizeof(value));
    return static_cast<int>(value);
}

// A book or target path from the caller: UTF-8 (checked before the system sees it, which on
// Windows would turn bad bytes into some other name), made absolute as the command line makes its
// own; nothing when it is not UTF-8.
std::optional<std::u16string> CorePath(const char* path, std::string* native = nullptr) {
    if (!IsStrictUtf8(path)) return std::nullopt;
    std::string absolute = AbsoluteUserPath(path);
    std::optional<std::u16string> core = FromNativePath(absolute);
    if (native) *native = std::move(absolute);
    return core;
}

std::optional<ConversionModeValue> ModeOf(const plainleaf_options& o, std::u16string_view source) {
    switch (ValueOf(o.mode)) {
        case PLAINLEAF_MODE_AUTO: {
            // The command line's default: the size of the book pre-selects the mode, as in the dialog.
            const std::optional<std::uint64_t> size = GetFileSizeOf(source, LetterCase::Exact);
            return size ? PreselectedMode(*size) : AccuracyFirst;
        }
        case PLAINLEAF_MODE_SPEED: return SpeedFirst;
        case PLAINLEAF_MODE_ACCURACY: return AccuracyFirst;
    }
    return std::nullopt;
}

std::optional<OutputForm> FormOf(const plainleaf_options& o) {
    OutputForm form;
    switch (ValueOf(o.encoding)) {
        case PLAINLEAF_ENCODING_UTF16LE: form.encoding = TextEncoding::Utf16Le; break;
        case PLAINLEAF_ENCODING_UTF8: form.encoding = TextEncoding::Utf8; break;
        case PLAINLEAF_ENCODING_UTF8_BOM: form.encoding = TextEncoding::Utf8WithMark; break;
        case PLAINLEAF_ENCODING_UTF16BE: form.encoding = TextEncoding::Utf16Be; break;
        case PLAINLEAF_ENCODING_GB18030: form.encoding = TextEncoding::Gb18030; break;
        case PLAINLEAF_ENCODING_GBK: form.encoding = TextEncoding::Gbk; break;
        case PLAINLEAF_ENCODING_BIG5: form.encoding = TextEncoding::Big5; break;
        default: return std::nullopt;
    }
    switch (ValueOf(o.newline)) {
        case PLAINLEAF_NEWLINE_CRLF: form.lineEnding = LineEnding::CrLf; break;
        case PLAINLEAF_NEWLINE_LF: form.lineEnding = LineEnding::Lf; break;
        default: return std::nullopt;
    }
    return form;
}

// The caller's options (NULL: the defaults) as the core's, or why they cannot be.
std::optional<Refusal> ReadOptions(const plainleaf_options* given, ConvertOptions& options, std::u16string_view source,
                                   bool& mayReplaceArchive) {
    // The fields a caller's options hold, over the defaults of those it does not (a caller built
    // before the options grew passes the smaller size).
    plainleaf_options o;
    plainleaf_options_init(&o);
    if (given) {
        if (given->size < kFirstOptionsSize)
            return Refusal{PLAINLEAF_ERROR_ARGUMENT,
                           "plainleaf_options: size is smaller than sizeof(plainleaf_options)"};
        // Whole fields only: a size between the two layouts is the first one's.
        std::memcpy(&o, given, given->size >= sizeof(o) ? sizeof(o) : kFirstOptionsSize);
        o.size = sizeof(o);
    }
    const std::optional<ConversionModeValue> mode = ModeOf(o, source);
    if (!mode) return Refusal{PLAINLEAF_ERROR_ARGUMENT, "plainleaf_options: unknown mode"};
    const std::optional<OutputForm> form = FormOf(o);
    if (!form) return Refusal{PLAINLEAF_ERROR_ARGUMENT, "plainleaf_options: unknown encoding or newline"};
    if (o.threads > 8) return Refusal{PLAINLEAF_ERROR_ARGUMENT, "plainleaf_options: threads must be 0 to 8"};
    options.mode = *mode;
    options.form = *form;
    options.chapterWorkers = o.threads;
    options.withBookInfo = o.book_info != 0;
    options.withChapterTitles = o.chapter_titles != 0;
    if (o.cancel) options.stop = StopCheck(o.cancel, o.cancel_user_data);
    mayReplaceArchive = o.overwrite_archive != 0;
    if (o.chinese && *o.chinese) {
        // A converter of the conversion's own: OpenCC's are not shared between conversions.
        const std::u16string config = IsStrictUtf8(o.chinese) ? Utf8ToUtf16(o.chinese) : u"";
        ChineseOpening opened = OpenChineseConverter(config);
        if (!opened.converter)
            return Refusal{
                opened.problem == ChineseProblem::UnknownConfig ? PLAINLEAF_ERROR_ARGUMENT : PLAINLEAF_ERROR_DICTIONARY,
                ChineseProblemText(opened, MessageLanguage())};
        options.chinese = std::move(opened.converter);
    }
    return std::nullopt;
}

// The book path checked as the command line checks it, before anything is unpacked.
std::optional<Refusal> CheckBook(const char* bookPath, std::optional<std::u16string>& source) {
    if (!bookPath) return Refusal{PLAINLEAF_ERROR_ARGUMENT, "book_path is NULL"};
    source = CorePath(bookPath);
    if (!source) return Refusal{PLAINLEAF_ERROR_ARGUMENT, NotUtf8PathText(bookPath, MessageLanguage())};
    const PathRefusal refusal = CheckConversionPaths(*source, u"-", {}, false);
    if (refusal == PathRefusal::None) return std::nullopt;
    return Refusal{refusal == PathRefusal::SourceIsFolder ? PLAINLEAF_ERROR_IS_A_FOLDER : PLAINLEAF_ERROR_NOT_FOUND,
                   PathRefusalText(refusal, {}, {}, MessageLanguage())};
}

plainleaf_status StatusOf(const BookResult& book) {
    switch (book.outcome) {
        case BookOutcome::Converted: return PLAINLEAF_OK;
        case BookOutcome::NoText: return PLAINLEAF_ERROR_NO_TEXT;
        case BookOutcome::TargetError:
            return book.fileCause == FileErrorCause::Interrupted ? PLAINLEAF_ERROR_CANCELLED : PLAINLEAF_ERROR_OUTPUT;
        case BookOutcome::Stopped: return PLAINLEAF_ERROR_CANCELLED;
        // Only with strict encoding, which this interface does not ask for.
        case BookOutcome::NotEncodable: return PLAINLEAF_ERROR_OUTPUT;
        case BookOutcome::NotOpened: break;
    }
    switch (book.problem) {
        case BookProblem::NoWorkRoot: return PLAINLEAF_ERROR_WORK_FOLDER;
        case BookProblem::MissingFile: return PLAINLEAF_ERROR_NOT_FOUND;
        case BookProblem::NoPackageDocument: return PLAINLEAF_ERROR_NO_PACKAGE;
        case BookProblem::NoText: return PLAINLEAF_ERROR_NO_TEXT;
        case BookProblem::Stopped: return PLAINLEAF_ERROR_CANCELLED;
        default: return PLAINLEAF_ERROR_NOT_AN_EPUB;
    }
}

// The result of a conversion: its status, figures and words; lost chapters are told one a line.
plainleaf_status Report(plainleaf_result* result, const BookResult& book, std::u16string_view target,
                        TextEncoding encoding = TextEncoding::Utf16Le) {
    const plainleaf_status status = StatusOf(book);
    if (!result) return status;
    const UiLanguage language = MessageLanguage();
    std::string message = BookOutcomeText(book, target, encoding, language);
    if (book.outcome == BookOutcome::Converted && book.replaced)
        message = ReplacedCharactersText(book, encoding, language);
    for (const LostChapter& chapter : book.lostChapters) {
        if (!message.empty()) message += '\n';
        message += LostChapterText(chapter, language);
    }
    Fill(result, status, message);
    result->chapters = book.chapters;
    result->lost_chapters = static_cast<std::uint32_t>(book.lostChapters.size());
    result->characters = book.characters;
    result->bytes_written = book.bytesWritten;
    return status;
}

// Runs the body; an exception stops at the boundary. The core throws only for want of resources
// (memory above all, threads), which the caller hears as PLAINLEAF_ERROR_NO_MEMORY.
template <typename Body>
plainleaf_status Guarded(plainleaf_result* result, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        try {
            Fill(result, PLAINLEAF_ERROR_NO_MEMORY, e.what());
        } catch (...) {
            Fill(result, PLAINLEAF_ERROR_NO_MEMORY);
        }
    } catch (...) {
        Fill(result, PLAINLEAF_ERROR_NO_MEMORY);
    }
    return PLAINLEAF_ERROR_NO_MEMORY;
}

// The bytes of a conversion in one growing block that the caller frees with plainleaf_free.
class BufferStream : public ByteStream {
public:
    BufferStream() = default;
    BufferStream(const BufferStream&) = delete;
    BufferStream& operator=(const BufferStream&) = delete;
    ~BufferStream() override { std::free(data_); }

    bool Write(std::string_view bytes) override { return Append(bytes.data(), bytes.size()); }
    // Ends the text with two NUL bytes (a NUL character in either UTF) and hands the block over.
    char* Release() {
        static const char kEnd[2] = {0, 0};
        const std::size_t length = length_;
        if (!Append(kEnd, 2)) return nullptr;
        length_ = length;
        char* data = data_;
        data_ = nullptr;
        return data;
    }
    std::size_t Length() const { return length_; }
    bool OutOfMemory() const { return outOfMemory_; }

private:
    bool Append(const char* bytes, std::size_t size) {
        if (size > capacity_ - length_) {
            std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 64 * 1024);
            while (capacity - length_ < size) capacity *= 2;
            char* grown = static_cast<char*>(std::realloc(data_, capacity));
            if (!grown) {
                outOfMemory_ = true;
                return false;
            }
            data_ = grown;
            capacity_ = capacity;
        }
        std::memcpy(data_ + length_, bytes, size);
        length_ += size;
        return true;
    }

    char* data_ = nullptr;
    std::size_t length_ = 0, capacity_ = 0;
    bool outOfMemory_ = false;
};

std::string Utf8Of(std::u16string_view text) { return Utf16ToUtf8(text); }

}  // namespace

extern "C" {

const char* plainleaf_version(void) { return PLAINLEAF_VERSION_TEXT; }

int plainleaf_version_number(void) {
    return PLAINLEAF_VERSION_MAJOR * 10000 + PLAINLEAF_VERSION_MINOR * 100 + PLAINLEAF_VERSION_PATCH;
}

const char* plainleaf_status_name(plainleaf_status status) {
    switch (ValueOf(status)) {
        case PLAINLEAF_OK: return "ok";
        case PLAINLEAF_END: return "end";
        case PLAINLEAF_ERROR_ARGUMENT: return "bad argument";
        case PLAINLEAF_ERROR_NOT_FOUND: return "not found";
        case PLAINLEAF_ERROR_IS_A_FOLDER: return "is a folder";
        case PLAINLEAF_ERROR_NOT_AN_EPUB: return "not an EPUB";
        case PLAINLEAF_ERROR_NO_PACKAGE: return "no package document";
        case PLAINLEAF_ERROR_NO_TEXT: return "no text";
        case PLAINLEAF_ERROR_WORK_FOLDER: return "work folder";
        case PLAINLEAF_ERROR_OUTPUT: return "output";
        case PLAINLEAF_ERROR_TARGET_IS_BOOK: return "target is the book";
        case PLAINLEAF_ERROR_CANCELLED: return "cancelled";
        case PLAINLEAF_ERROR_NO_MEMORY: return "no memory";
        case PLAINLEAF_ERROR_DICTIONARY: return "dictionary";
    }
    return "unknown status";
}

void plainleaf_result_init(plainleaf_result* result) {
    if (!result) return;
    std::memset(result, 0, sizeof(*result));
    result->size = sizeof(*result);
}

void plainleaf_options_init(plainleaf_options* options) {
    if (!options) return;
    std::memset(options, 0, sizeof(*options));
    options->size = sizeof(*options);
    options->mode = PLAINLEAF_MODE_AUTO;
    options->book_info = 1;
    options->encoding = PLAINLEAF_ENCODING_UTF16LE;
    options->newline = PLAINLEAF_NEWLINE_CRLF;
}

plainleaf_status plainleaf_convert_file(const char* book_path, const char* target_path,
                                        const plainleaf_options* options, plainleaf_result* result) {
    if (!StartResult(result)) return PLAINLEAF_ERROR_ARGUMENT;
    return Guarded(result, [&] {
        std::optional<std::u16string> source;
        if (std::optional<Refusal> refusal = CheckBook(book_path, source)) return Fail(result, *refusal);
        if (!target_path) return Fail(result, {PLAINLEAF_ERROR_ARGUMENT, "target_path is NULL"});
        if (!*target_path)
            return Fail(result,
                        {PLAINLEAF_ERROR_ARGUMENT, Utf8Of(TextOf(DialogText::MissingTarget, MessageLanguage()))});
        ConvertOptions convert;
        bool mayReplaceArchive = false;
        if (std::optional<Refusal> refusal = ReadOptions(options, convert, *source, mayReplaceArchive))
            return Fail(result, *refusal);
        std::string nativeTarget;
        const std::optional<std::u16string> target = CorePath(target_path, &nativeTarget);
        if (!target) return Fail(result, {PLAINLEAF_ERROR_ARGUMENT, NotUtf8PathText(target_path, MessageLanguage())});
        const PathRefusal refusal = CheckConversionPaths(*source, *target, nativeTarget, mayReplaceArchive);
        if (refusal != PathRefusal::None) {
            const plainleaf_status status =
                refusal == PathRefusal::TargetIsSource ? PLAINLEAF_ERROR_TARGET_IS_BOOK : PLAINLEAF_ERROR_OUTPUT;
            return Fail(result, {status, PathRefusalText(refusal, target_path, *target, MessageLanguage())});
        }
        return Report(result, ConvertBookToFile(*source, *target, convert, TargetCheck::BeforeWork), *target,
                      convert.form.encoding);
    });
}

plainleaf_status plainleaf_convert_buffer(const char* book_path, const plainleaf_options* options, char** text,
                                          size_t* length, plainleaf_result* result) {
    if (text) *text = nullptr;
    if (length) *length = 0;
    if (!StartResult(result)) return PLAINLEAF_ERROR_ARGUMENT;
    return Guarded(result, [&] {
        if (!text || !length) return Fail(result, {PLAINLEAF_ERROR_ARGUMENT, "text and length must not be NULL"});
        std::optional<std::u16string> source;
        if (std::optional<Refusal> refusal = CheckBook(book_path, source)) return Fail(result, *refusal);
        ConvertOptions convert;
        bool mayReplaceArchive = false;
        if (std::optional<Refusal> refusal = ReadOptions(options, convert, *source, mayReplaceArchive))
            return Fail(result, *refusal);
        BufferStream buffer;
        BookResult book = ConvertBookToStream(*source, buffer, convert);
        if (buffer.OutOfMemory()) throw std::bad_alloc();
        plainleaf_status status = Report(result, book, u"", convert.form.encoding);
        if (status != PLAINLEAF_OK) return status;
        const std::size_t bytes = buffer.Length();
        char* block = buffer.Release();
        if (!block) throw std::bad_alloc();
        *text = block;
        *length = bytes;
        return status;
    });
}

void plainleaf_free(void* buffer) { std::free(buffer); }

plainleaf_status plainleaf_chapters_open(const char* book_path, const plainleaf_options* options,
                                         plainleaf_chapters** chapters, plainleaf_result* result) {
    if (chapters) *chapters = nullptr;
    if (!StartResult(result)) return PLAINLEAF_ERROR_ARGUMENT;
    return Guarded(result, [&] {
        if (!chapters) return Fail(result, {PLAINLEAF_ERROR_ARGUMENT, "chapters must not be NULL"});
        std::optional<std::u16string> source;
        if (std::optional<Refusal> refusal = CheckBook(book_path, source)) return Fail(result, *refusal);
        ConvertOptions convert;
        bool mayReplaceArchive = false;
        if (std::optional<Refusal> refusal = ReadOptions(options, convert, *source, mayReplaceArchive))
            return Fail(result, *refusal);
        std::unique_ptr<plainleaf_chapters> walk(
            new plainleaf_chapters{ChapterWalk(*source, convert), convert.form.lineEnding, {}, {}, {}});
        BookResult book = walk->walk.Result();
        if (book.outcome == BookOutcome::NotOpened || book.outcome == BookOutcome::Stopped)
            return Report(result, book, u"");
        // Open: whether the book gives text is known only at the end of the walk, the chapters it
        // lacks are known already.
        book.outcome = BookOutcome::Converted;
        Report(result, book, u"");
        *chapters = walk.release();
        return PLAINLEAF_OK;
    });
}

plainleaf_status plainleaf_chapters_next(plainleaf_chapters* chapters, plainleaf_chapter* chapter) {
    if (!chapters || !KnownSize(chapter)) return PLAINLEAF_ERROR_ARGUMENT;
    return Guarded(nullptr, [&] {
        std::optional<WalkedChapter> next = chapters->walk.Next();
        if (!next)
            return chapters->walk.Result().outcome == BookOutcome::Stopped ? PLAINLEAF_ERROR_CANCELLED : PLAINLEAF_END;
        TextEncoder encoder({TextEncoding::Utf8, chapters->lineEnding});
        chapters->text.clear();
        encoder.Encode(next->text, chapters->text);
        encoder.Finish(chapters->text);
        chapters->href = Utf8Of(next->href);
        chapters->title = Utf8Of(next->title);
        chapter->index = next->index;
        chapter->href = chapters->href.c_str();
        chapter->title = chapters->title.c_str();
        chapter->text = chapters->text.c_str();
        chapter->text_length = chapters->text.size();
        return PLAINLEAF_OK;
    });
}

void plainleaf_chapters_close(plainleaf_chapters* chapters) { delete chapters; }

plainleaf_status plainleaf_metadata_read(const char* book_path, plainleaf_metadata** metadata,
                                         plainleaf_result* result) {
    if (metadata) *metadata = nullptr;
    if (!StartResult(result)) return PLAINLEAF_ERROR_ARGUMENT;
    return Guarded(result, [&] {
        if (!metadata) return Fail(result, {PLAINLEAF_ERROR_ARGUMENT, "metadata must not be NULL"});
        std::optional<std::u16string> source;
        if (std::optional<Refusal> refusal = CheckBook(book_path, source)) return Fail(result, *refusal);
        BookMetadata read;
        const BookResult book = ReadBookMetadata(*source, read);
        if (book.outcome != BookOutcome::Converted) return Report(result, book, u"");
        *metadata = new plainleaf_metadata{Utf8Of(read.title),       Utf8Of(read.creator),  Utf8Of(read.publisher),
                                           Utf8Of(read.description), Utf8Of(read.language), Utf8Of(read.identifier)};
        return PLAINLEAF_OK;
    });
}

const char* plainleaf_metadata_get(const plainleaf_metadata* metadata, const char* key) {
    if (!metadata || !key) return nullptr;
    const std::string_view name(key);
    if (name == "title") return metadata->title.c_str();
    if (name == "creator") return metadata->creator.c_str();
    if (name == "publisher") return metadata->publisher.c_str();
    if (name == "description") return metadata->description.c_str();
    if (name == "language") return metadata->language.c_str();
    if (name == "identifier") return metadata->identifier.c_str();
    return nullptr;
}

void plainleaf_metadata_free(plainleaf_metadata* metadata) { delete metadata; }

}  // extern "C"
