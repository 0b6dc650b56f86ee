// Conversions on several threads of one process at once, of different books and of the same
// book, in both modes: each gives the bytes it gives alone.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "assembly/ConvertBookToFile.h"
#include "support/TestFiles.h"

namespace {

TEST(ConcurrentConversion, ThreadsGiveTheBytesOfOneAtATime) {
    ScratchWorkRoot temp;
    const std::string corpus = PLAINLEAF_CORPUS_DIR;
    const std::string books[] = {corpus + "/pandoc-epub2-hongloumeng-21-40-gbk.epub",
                                 corpus + "/idpf-kusamakura-preview.epub"};
    for (const std::string& book : books) ASSERT_TRUE(Exists(book)) << book;
    struct Job {
        std::string book;
        ConvertOptions options;
    };
    std::vector<Job> jobs;
    for (int round = 0; round < 2; ++round)  // the same book and options twice at once
        for (const std::string& book : books)
            for (ConversionModeValue mode : {SpeedFirst, AccuracyFirst})
                jobs.push_back({book,
                                {.mode = mode,
                                 .withBookInfo = true,
                                 .withChapterTitles = true,
                                 .chapterWorkers = 2,
                                 .form = {TextEncoding::Utf8, LineEnding::Lf}}});

    std::vector<std::string> alone;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::string target = temp / ("alone" + std::to_string(i) + ".txt");
        ASSERT_EQ(ConvertBookToFile(U16(jobs[i].book), U16(target), jobs[i].options, TargetCheck::BeforeWork).outcome,
                  BookOutcome::Converted);
        alone.push_back(ReadBytes(target));
    }
    std::vector<BookOutcome> outcomes(jobs.size(), BookOutcome::NoText);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < jobs.size(); ++i)
            threads.emplace_back([&, i] {
                outcomes[i] =
                    ConvertBookToFile(U16(jobs[i].book), U16(temp / ("together" + std::to_string(i) + ".txt")),
                                      jobs[i].options, TargetCheck::BeforeWork)
                        .outcome;
            });
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(outcomes[i], BookOutcome::Converted) << i;
        EXPECT_EQ(ReadBytes(temp / ("together" + std::to_string(i) + ".txt")), alone[i])
            << jobs[i].book << " job " << i;
    }
    EXPECT_NE(alone[0], alone[1]) << "the modes differ, so a mode taken from the wrong conversion would show";
}

}  // namespace
