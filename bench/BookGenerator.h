#pragma once
// Synthetic EPUB 2 books for measurements: the same bytes from the same seed on every machine.

#include <cstddef>
#include <cstdint>
#include <string>

// splitmix64: unlike the standard distributions, it gives the same numbers with every library.
class BenchRandom {
public:
    explicit BenchRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
    bool Chance(unsigned percent) { return Below(100) < percent; }

private:
    std::uint64_t state_;
};

struct BookShape {
    int chapters = 400;
    std::size_t chapterBytes = 250 * 1024;  // UTF-8 size of each chapter file, give or take a paragraph
    std::uint64_t seed = 1;
    bool shuffledSpine = false;  // reading order randomly against manifest order
    int images = -1;             // pictures in the book; -1: one per ten chapters
    bool prose = false;          // a novel's shape: paragraphs of prose only, no pictures, scripts or sub-headings
};

// One chapter file as a web-novel producer writes it: XHTML 1.1 with head, style, headings,
// paragraphs of Chinese and Latin text with classes and spans, entities, <br/>, pictures and
// now and then a script.
std::string GenerateChapterMarkup(BenchRandom& random, int number, std::size_t bytes, int images);

// One chapter of a novel: the same head and heading, then nothing but paragraphs of Chinese and
// Latin prose (with their spans and entities).
std::string GenerateProseChapterMarkup(BenchRandom& random, int number, std::size_t bytes);

// The package document: metadata, a manifest (NCX, style sheet, chapters, pictures) and a spine.
std::string GeneratePackageDocument(const BookShape& shape);

// Writes the whole book (mimetype stored first, the rest deflated). False when it cannot be written.
bool WriteGeneratedBook(const std::string& path, const BookShape& shape);
