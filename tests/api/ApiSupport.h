#pragma once
// What the tests of the C interface share: its handles and buffers held by RAII, and the text the
// command line itself writes for a book, run in this process.

#include <memory>
#include <string>
#include <vector>

#include "plainleaf/plainleaf.h"

// A buffer from plainleaf_convert_buffer, freed with plainleaf_free.
struct ApiBuffer {
    char* data = nullptr;
    size_t length = 0;
    ApiBuffer() = default;
    ApiBuffer(const ApiBuffer&) = delete;
    ApiBuffer& operator=(const ApiBuffer&) = delete;
    ~ApiBuffer() { plainleaf_free(data); }
    std::string Bytes() const { return data ? std::string(data, length) : std::string(); }
};

struct ChaptersCloser {
    void operator()(plainleaf_chapters* chapters) const { plainleaf_chapters_close(chapters); }
};
using ChaptersHandle = std::unique_ptr<plainleaf_chapters, ChaptersCloser>;

struct MetadataFreer {
    void operator()(plainleaf_metadata* metadata) const { plainleaf_metadata_free(metadata); }
};
using MetadataHandle = std::unique_ptr<plainleaf_metadata, MetadataFreer>;

plainleaf_options Options(plainleaf_mode mode, plainleaf_encoding encoding = PLAINLEAF_ENCODING_UTF16LE,
                          plainleaf_newline newline = PLAINLEAF_NEWLINE_CRLF);
plainleaf_result Result();
plainleaf_chapter Chapter();  // empty, its size set

// The book through plainleaf_convert_buffer; empty, with the status and message added to failure,
// when it fails.
std::string BufferText(const std::string& book, const plainleaf_options& options, std::string* failure = nullptr);

// The bytes plainleaf-cli writes for the book to the file target with these arguments ahead of
// the paths ("--speed", "--encoding=utf-8", ...); empty when it fails.
std::string CommandLineText(const std::string& book, const std::string& target, const std::vector<std::string>& args);
