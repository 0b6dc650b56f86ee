// _plainleaf: the compiled half of the plainleaf package, a thin layer over the C API.
//
// Every call gives back the C API's outcome as (status, message, lost chapters, value); the
// package's Python half turns a status into the exception a Python user expects. The conversion
// itself runs with the GIL released. On the main thread it runs on a helper thread while the main
// thread goes on running Python's signal handlers, so that Ctrl-C reaches a long conversion: the
// KeyboardInterrupt sets the conversion's cancel flag, the conversion stops within a chapter and
// writes nothing, and the exception is raised once it has stopped.
#include <plainleaf/plainleaf.h>

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace py = pybind11;

namespace {

int CancelRequested(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

// How often a waiting main thread looks for a signal: short enough that Ctrl-C feels immediate.
constexpr std::chrono::milliseconds kSignalPoll{20};

// Runs call() without the GIL; see the head of the file for what interruptible adds.
template <typename Call>
plainleaf_status RunReleased(bool interruptible, std::atomic<bool>& cancel, Call call) {
    if (!interruptible) {
        py::gil_scoped_release release;
        return call();
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    plainleaf_status status = PLAINLEAF_OK;
    std::optional<py::error_already_set> raised;
    {
        py::gil_scoped_release release;
        std::thread worker([&] {
            plainleaf_status outcome = call();
            std::lock_guard lock(mutex);
            status = outcome;
            done = true;
            finished.notify_one();
        });
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, kSignalPoll, [&] { return done; })) {
            if (raised) continue;
            lock.unlock();
            {
                py::gil_scoped_acquire acquire;
                if (PyErr_CheckSignals() != 0) raised.emplace();  // takes the handler's exception
            }
            if (raised) cancel = true;
            lock.lock();
        }
        lock.unlock();
        worker.join();
    }
    if (raised) throw std::move(*raised);
    return status;
}

plainleaf_options Options(plainleaf_mode mode, bool bookInfo, bool chapterTitles, plainleaf_encoding encoding,
                          plainleaf_newline newline, unsigned threads, std::atomic<bool>& cancel) {
    plainleaf_options options;
    plainleaf_options_init(&options);
    options.mode = mode;
    options.book_info = bookInfo ? 1 : 0;
    options.chapter_titles = chapterTitles ? 1 : 0;
    options.encoding = encoding;
    options.newline = newline;
    options.threads = threads;
    options.cancel = CancelRequested;
    options.cancel_user_data = &cancel;
    return options;
}

py::str Utf8(const char* text, size_t length) {
    PyObject* decoded = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(length), "strict");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

py::str Utf8(const char* text) { return Utf8(text, std::char_traits<char>::length(text)); }

py::tuple Outcome(plainleaf_status status, const plainleaf_result& result, py::object value = py::none()) {
    return py::make_tuple(static_cast<int>(status), Utf8(result.message), result.lost_chapters, std::move(value));
}

struct BufferDeleter {
    void operator()(char* buffer) const { plainleaf_free(buffer); }
};

py::tuple Convert(const std::string& path, plainleaf_mode mode, bool bookInfo, bool chapterTitles,
                  plainleaf_newline newline, unsigned threads, bool interruptible) {
    std::atomic<bool> cancel{false};
    plainleaf_options options =
        Options(mode, bookInfo, chapterTitles, PLAINLEAF_ENCODING_UTF8, newline, threads, cancel);
    plainleaf_result result;
    plainleaf_result_init(&result);
    char* text = nullptr;
    size_t length = 0;
    plainleaf_status status = RunReleased(interruptible, cancel, [&] {
        return plainleaf_convert_buffer(path.c_str(), &options, &text, &length, &result);
    });
    std::unique_ptr<char, BufferDeleter> owned(text);
    if (status != PLAINLEAF_OK) return Outcome(status, result);
    return Outcome(status, result, Utf8(owned.get(), length));
}

py::tuple ConvertFile(const std::string& path, const std::string& target, plainleaf_mode mode, bool bookInfo,
                      bool chapterTitles, plainleaf_encoding encoding, plainleaf_newline newline, unsigned threads,
                      bool interruptible) {
    std::atomic<bool> cancel{false};
    plainleaf_options options = Options(mode, bookInfo, chapterTitles, encoding, newline, threads, cancel);
    plainleaf_result result;
    plainleaf_result_init(&result);
    plainleaf_status status = RunReleased(
        interruptible, cancel, [&] { return plainleaf_convert_file(path.c_str(), target.c_str(), &options, &result); });
    return Outcome(status, result, py::int_(result.bytes_written));
}

struct MetadataDeleter {
    void operator()(plainleaf_metadata* metadata) const { plainleaf_metadata_free(metadata); }
};

py::tuple Metadata(const std::string& path, bool interruptible) {
    std::atomic<bool> cancel{false};  // the metadata call has no cancel flag; Ctrl-C waits for it
    plainleaf_result result;
    plainleaf_result_init(&result);
    plainleaf_metadata* read = nullptr;
    plainleaf_status status =
        RunReleased(interruptible, cancel, [&] { return plainleaf_metadata_read(path.c_str(), &read, &result); });
    std::unique_ptr<plainleaf_metadata, MetadataDeleter> metadata(read);
    if (status != PLAINLEAF_OK) return Outcome(status, result);
    py::dict fields;
    for (const char* key : {"title", "creator", "publisher", "description", "language", "identifier"}) {
        const char* value = plainleaf_metadata_get(metadata.get(), key);
        fields[key] = value == nullptr ? py::str() : Utf8(value);
    }
    return Outcome(status, result, std::move(fields));
}

// One walk over a book's chapters. The handle belongs to one thread at a time, so the calls take
// turns on a mutex, waited for without the GIL; the cancel flag lives as long as the handle that
// polls it.
class ChapterWalk {
public:
    ChapterWalk() = default;
    ChapterWalk(const ChapterWalk&) = delete;
    ChapterWalk& operator=(const ChapterWalk&) = delete;
    ~ChapterWalk() { plainleaf_chapters_close(handle_); }

    py::tuple Open(const std::string& path, plainleaf_mode mode, plainleaf_newline newline, unsigned threads,
                   bool interruptible) {
        std::unique_lock lock = Lock();
        if (handle_ != nullptr || opened_) throw py::value_error("the walk is already open");
        opened_ = true;
        options_ = Options(mode, false, false, PLAINLEAF_ENCODING_UTF8, newline, threads, cancel_);
        plainleaf_result result;
        plainleaf_result_init(&result);
        plainleaf_chapters* handle = nullptr;
        plainleaf_status status;
        try {
            status = RunReleased(interruptible, cancel_,
                                 [&] { return plainleaf_chapters_open(path.c_str(), &options_, &handle, &result); });
        } catch (...) {
            plainleaf_chapters_close(handle);
            throw;
        }
        handle_ = handle;
        return Outcome(status, result);
    }

    // (status, (index, href, title, text)) for a chapter, (PLAINLEAF_END, None) after the last;
    // the walk closes itself at its end and on any error.
    py::tuple Next(bool interruptible) {
        std::unique_lock lock = Lock();
        if (handle_ == nullptr) return py::make_tuple(static_cast<int>(PLAINLEAF_END), py::none());
        plainleaf_chapter chapter{};
        chapter.size = sizeof chapter;
        plainleaf_status status;
        try {
            status = RunReleased(interruptible, cancel_, [&] { return plainleaf_chapters_next(handle_, &chapter); });
        } catch (...) {
            CloseLocked();
            throw;
        }
        if (status != PLAINLEAF_OK) {
            CloseLocked();
            return py::make_tuple(static_cast<int>(status), py::none());
        }
        return py::make_tuple(static_cast<int>(status),
                              py::make_tuple(chapter.index, Utf8(chapter.href), Utf8(chapter.title),
                                             Utf8(chapter.text, chapter.text_length)));
    }

    void Close() {
        std::unique_lock lock = Lock();
        CloseLocked();
    }

    bool Closed() const { return handle_ == nullptr; }

private:
    std::unique_lock<std::mutex> Lock() {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) {
            py::gil_scoped_release release;
            lock.lock();
        }
        return lock;
    }

    void CloseLocked() {
        plainleaf_chapters* handle = std::exchange(handle_, nullptr);
        if (handle == nullptr) return;
        py::gil_scoped_release release;  // removing the work folder of a big book takes a moment
        plainleaf_chapters_close(handle);
    }

    std::mutex mutex_;
    std::atomic<bool> cancel_{false};
    plainleaf_options options_{};
    plainleaf_chapters* handle_ = nullptr;
    bool opened_ = false;
};

}  // namespace

PYBIND11_MODULE(_plainleaf, module) {
    module.doc() = "The compiled half of plainleaf; use the plainleaf package.";

    py::enum_<plainleaf_mode>(module, "Mode")
        .value("AUTO", PLAINLEAF_MODE_AUTO)
        .value("SPEED", PLAINLEAF_MODE_SPEED)
        .value("ACCURACY", PLAINLEAF_MODE_ACCURACY);
    py::enum_<plainleaf_encoding>(module, "Encoding")
        .value("UTF16LE", PLAINLEAF_ENCODING_UTF16LE)
        .value("UTF8", PLAINLEAF_ENCODING_UTF8)
        .value("UTF8_BOM", PLAINLEAF_ENCODING_UTF8_BOM)
        .value("UTF16BE", PLAINLEAF_ENCODING_UTF16BE);
    py::enum_<plainleaf_newline>(module, "Newline")
        .value("CRLF", PLAINLEAF_NEWLINE_CRLF)
        .value("LF", PLAINLEAF_NEWLINE_LF);
    // The outcomes by the C API's names less their prefix: OK, END, ERROR_NOT_FOUND, ...
    const std::pair<const char*, plainleaf_status> statuses[] = {
        {"OK", PLAINLEAF_OK},
        {"END", PLAINLEAF_END},
        {"ERROR_ARGUMENT", PLAINLEAF_ERROR_ARGUMENT},
        {"ERROR_NOT_FOUND", PLAINLEAF_ERROR_NOT_FOUND},
        {"ERROR_IS_A_FOLDER", PLAINLEAF_ERROR_IS_A_FOLDER},
        {"ERROR_NOT_AN_EPUB", PLAINLEAF_ERROR_NOT_AN_EPUB},
        {"ERROR_NO_PACKAGE", PLAINLEAF_ERROR_NO_PACKAGE},
        {"ERROR_NO_TEXT", PLAINLEAF_ERROR_NO_TEXT},
        {"ERROR_WORK_FOLDER", PLAINLEAF_ERROR_WORK_FOLDER},
        {"ERROR_OUTPUT", PLAINLEAF_ERROR_OUTPUT},
        {"ERROR_TARGET_IS_BOOK", PLAINLEAF_ERROR_TARGET_IS_BOOK},
        {"ERROR_CANCELLED", PLAINLEAF_ERROR_CANCELLED},
        {"ERROR_NO_MEMORY", PLAINLEAF_ERROR_NO_MEMORY},
    };
    for (const auto& [name, value] : statuses) module.attr(name) = static_cast<int>(value);

    module.def("version", [] { return std::string(plainleaf_version()); });
    module.def("status_name",
               [](int status) { return std::string(plainleaf_status_name(static_cast<plainleaf_status>(status))); });
    module.def("convert", &Convert);
    module.def("convert_file", &ConvertFile);
    module.def("metadata", &Metadata);

    py::class_<ChapterWalk>(module, "ChapterWalk")
        .def(py::init<>())
        .def("open", &ChapterWalk::Open)
        .def("next", &ChapterWalk::Next)
        .def("close", &ChapterWalk::Close)
        .def_property_readonly("closed", &ChapterWalk::Closed);
}
