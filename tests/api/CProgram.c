/* Compiled as C: the header is C, and a C program converts a book with it. */
#include <stdio.h>
#include <string.h>

#include "plainleaf/plainleaf.h"

/* Converts one book twice through the C interface, first whole into a buffer and then chapter by
   chapter, with the same options and result structs. The book must hold a single chapter reading
   "Hello from C". Success returns 0; a failed step returns 1 and leaves its name and status in
   error, cut to error_size. */
int plainleaf_c_program(const char* book, char* error, size_t error_size);

int plainleaf_c_program(const char* book, char* error, size_t error_size) {
    plainleaf_options options;
    plainleaf_result result;
    plainleaf_chapters* chapters = NULL;
    plainleaf_chapter chapter;
    char* text = NULL;
    size_t length = 0;
    plainleaf_status status;

    plainleaf_options_init(&options);
    options.encoding = PLAINLEAF_ENCODING_UTF8;
    options.newline = PLAINLEAF_NEWLINE_LF;
    options.book_info = 0;
    plainleaf_result_init(&result);
    status = plainleaf_convert_buffer(book, &options, &text, &length, &result);
    /* Status and pointer come first, so strstr and strlen only see a real string. The length must
       equal strlen: it leaves out the terminator, and the text has no zero byte inside. */
    if (status != PLAINLEAF_OK || !text || strstr(text, "Hello from C") == NULL || length != strlen(text)) {
        snprintf(error, error_size, "buffer: %s %s", plainleaf_status_name(status), result.message);
        plainleaf_free(text);
        return 1;
    }
    plainleaf_free(text);

    status = plainleaf_chapters_open(book, &options, &chapters, &result);
    if (status != PLAINLEAF_OK) {
        snprintf(error, error_size, "open: %s %s", plainleaf_status_name(status), result.message);
        return 1;
    }
    memset(&chapter, 0, sizeof chapter);
    /* The caller fills in the struct's size before the first call that receives it. */
    chapter.size = sizeof chapter;
    status = plainleaf_chapters_next(chapters, &chapter);
    if (status != PLAINLEAF_OK || strcmp(chapter.text, "Hello from C") != 0) {
        snprintf(error, error_size, "next: %s", plainleaf_status_name(status));
        plainleaf_chapters_close(chapters);
        return 1;
    }
    status = plainleaf_chapters_next(chapters, &chapter);
    /* Closed before the status is judged, so both outcomes release the handle. */
    plainleaf_chapters_close(chapters);
    if (status != PLAINLEAF_END) {
        snprintf(error, error_size, "end: %s", plainleaf_status_name(status));
        return 1;
    }
    return 0;
}
