// Conversions through the C interface on several threads at once give the bytes of one at a
// time: every corpus book on four threads, and one book on several, in both modes.
// PLAINLEAF_THREAD_TEST_BOOKS=N takes the first N corpus books only (the ThreadSanitizer run).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "api/ApiSupport.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> CorpusBooks() {
    std::vector<std::string> books = BooksIn(PLAINLEAF_CORPUS_DIR);
    if (const char* limit = std::getenv("PLAINLEAF_THREAD_TEST_BOOKS"))
        books.resize(std::min<std::size_t>(books.size(), std::strtoul(limit, nullptr, 10)));
    return books;
}

// Runs work(i) for i below count on `threads` threads taking the next index as they get free.
void OnThreads(unsigned threads, std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;) work(i);
        });
    for (std::thread& thread : pool) thread.join();
}

class ApiThreads : public ::testing::TestWithParam<plainleaf_mode> {
protected:
    ScratchWorkRoot temp{"cache"};
};

TEST_P(ApiThreads, TheCorpusOnFourThreadsGivesTheBytesOfOneAtATime) {
    const std::vector<std::string> books = CorpusBooks();
    ASSERT_FALSE(books.empty()) << "no EPUB books in " << PLAINLEAF_CORPUS_DIR;
    // Each conversion's chapters on two threads of their own too, as a library caller would have it.
    plainleaf_options options = Options(GetParam(), PLAINLEAF_ENCODING_UTF8);
    options.threads = 2;
    options.chapter_titles = 1;
    std::vector<std::string> alone(books.size());
    for (std::size_t i = 0; i < books.size(); ++i) {
        std::string failure;
        alone[i] = BufferText(books[i], options, &failure);
        ASSERT_FALSE(alone[i].empty()) << failure;
    }
    // Half the books to buffers, half to files, all at once.
    std::vector<std::string> together(books.size()), failures(books.size());
    OnThreads(4, books.size(), [&](std::size_t i) {
        if (i % 2) {
            together[i] = BufferText(books[i], options, &failures[i]);
            return;
        }
        const std::string target = temp / ("book" + std::to_string(i) + ".txt");
        plainleaf_result result = Result();
        if (plainleaf_convert_file(books[i].c_str(), target.c_str(), &options, &result) == PLAINLEAF_OK)
            together[i] = ReadBytes(target);
        else failures[i] = result.message;
    });
    for (std::size_t i = 0; i < books.size(); ++i)
        EXPECT_TRUE(together[i] == alone[i]) << fs::path(books[i]).filename() << " " << failures[i];
    EXPECT_TRUE(fs::is_empty(temp.WorkRoot()));
}

TEST_P(ApiThreads, OneBookOnSeveralThreadsAtOnce) {
    const std::string book = std::string(PLAINLEAF_CORPUS_DIR) + "/pandoc-epub3-hongloumeng-01-20.epub";
    plainleaf_options options = Options(GetParam(), PLAINLEAF_ENCODING_UTF8);
    std::string failure;
    const std::string alone = BufferText(book, options, &failure);
    ASSERT_FALSE(alone.empty()) << failure;
    std::vector<std::string> texts(6), walks(6);
    options.book_info = 0;
    const std::string walkAlone = BufferText(book, options);
    OnThreads(6, texts.size(), [&](std::size_t i) {
        plainleaf_options mine = Options(GetParam(), PLAINLEAF_ENCODING_UTF8);
        texts[i] = BufferText(book, mine);
        // And its chapters walked meanwhile.
        mine.book_info = 0;
        plainleaf_chapters* raw = nullptr;
        if (plainleaf_chapters_open(book.c_str(), &mine, &raw, nullptr) != PLAINLEAF_OK) return;
        ChaptersHandle chapters(raw);
        plainleaf_chapter chapter = Chapter();
        while (plainleaf_chapters_next(raw, &chapter) == PLAINLEAF_OK)
            walks[i] += std::string(chapter.text, chapter.text_length) + "\r\n\r\n";
    });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(texts[i] == alone) << i;
        EXPECT_TRUE(walks[i] == walkAlone) << i;
    }
    EXPECT_TRUE(fs::is_empty(temp.WorkRoot()));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ApiThreads, ::testing::Values(PLAINLEAF_MODE_SPEED, PLAINLEAF_MODE_ACCURACY),
                         [](const auto& info) { return info.param == PLAINLEAF_MODE_SPEED ? "Speed" : "Accuracy"; });

}  // namespace
