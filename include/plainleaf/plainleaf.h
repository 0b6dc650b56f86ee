/* plainleaf.h: EPUB books to plain text, from C, C++ and any language with a C interface.
 *
 * Every function may be called from any thread. Conversions share nothing: any number of them
 * may run at once, of different books or of the same book. A handle (plainleaf_chapters,
 * plainleaf_metadata) belongs to one thread at a time.
 *
 * Paths and texts are UTF-8 at the boundary. Errors are values: each call returns a
 * plainleaf_status and, when given a plainleaf_result, fills it with the cause in words and the
 * figures of the conversion. Nothing is printed, no signal handler is installed, and the process's
 * current folder and locale are left alone. A book is unpacked into a private work folder below
 * the user's cache folder ($XDG_CACHE_HOME/plainleaf, %LOCALAPPDATA%\Plainleaf\work on Windows),
 * which is removed when the call (or the handle) ends, whatever the outcome.
 *
 * The ABI is versioned by the library's SONAME (libplainleaf.so.1, plainleaf.dll): within one
 * major version, structs only grow at their end, and each struct that the caller passes in
 * carries its own size, so that a program built against an older header keeps working.
 */
#ifndef PLAINLEAF_PLAINLEAF_H
#define PLAINLEAF_PLAINLEAF_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(PLAINLEAF_BUILDING_LIBRARY)
#define PLAINLEAF_API __declspec(dllexport)
#elif defined(PLAINLEAF_STATIC)
#define PLAINLEAF_API
#else
#define PLAINLEAF_API __declspec(dllimport)
#endif
#else
#define PLAINLEAF_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ----------------------------------------------------------------------------- */

#define PLAINLEAF_VERSION_MAJOR 1
#define PLAINLEAF_VERSION_MINOR 0
#define PLAINLEAF_VERSION_PATCH 0

/* The library's version as "MAJOR.MINOR.PATCH", and as MAJOR * 10000 + MINOR * 100 + PATCH:
 * the library actually loaded, which may be newer than the header a program was built with. */
PLAINLEAF_API const char* plainleaf_version(void);
PLAINLEAF_API int plainleaf_version_number(void);

/* ---- Outcomes ---------------------------------------------------------------------------- */

typedef enum plainleaf_status {
    PLAINLEAF_OK = 0,
    PLAINLEAF_END = 1,                   /* plainleaf_chapters_next: no chapter left */
    PLAINLEAF_ERROR_ARGUMENT = -1,       /* NULL where a value is needed, a struct size too small, a path that is not UTF-8 */
    PLAINLEAF_ERROR_NOT_FOUND = -2,      /* no such book file */
    PLAINLEAF_ERROR_IS_A_FOLDER = -3,    /* the book path names a folder */
    PLAINLEAF_ERROR_NOT_AN_EPUB = -4,    /* not a ZIP archive, an empty file, an archive cut short or too large */
    PLAINLEAF_ERROR_NO_PACKAGE = -5,     /* a ZIP archive without a package document (.opf) */
    PLAINLEAF_ERROR_NO_TEXT = -6,        /* the book gives no text */
    PLAINLEAF_ERROR_WORK_FOLDER = -7,    /* the work folder cannot be made */
    PLAINLEAF_ERROR_OUTPUT = -8,         /* the target cannot be written; an existing target is as it was */
    PLAINLEAF_ERROR_TARGET_IS_BOOK = -9, /* the target is the book itself, by whatever name */
    PLAINLEAF_ERROR_CANCELLED = -10,     /* the cancel callback asked to stop; nothing was written */
    PLAINLEAF_ERROR_NO_MEMORY = -11,
    PLAINLEAF_ERROR_DICTIONARY = -12     /* a dictionary of options.chinese is missing or unreadable (named in the message) */
} plainleaf_status;

/* A short English name of a status ("ok", "not found", ...); never NULL. */
PLAINLEAF_API const char* plainleaf_status_name(plainleaf_status status);

/* What a call did. Set size to sizeof(plainleaf_result) before the call (plainleaf_result_init);
 * a result whose size is too small for the fields below gives PLAINLEAF_ERROR_ARGUMENT. */
typedef struct plainleaf_result {
    size_t size;
    plainleaf_status status;
    /* The cause in words (the command line's text for it), UTF-8, NUL-terminated; empty on
     * success unless chapters were lost. Cut at a character boundary if longer. */
    char message[1024];
    uint32_t chapters;        /* spine chapters that gave text */
    uint32_t lost_chapters;   /* spine chapters left out: their file is missing or damaged */
    uint64_t characters;      /* characters of the text (Unicode code points, line ends counted as written) */
    uint64_t bytes_written;   /* bytes of the target or buffer, mark included */
} plainleaf_result;

PLAINLEAF_API void plainleaf_result_init(plainleaf_result* result);

/* ---- Options ----------------------------------------------------------------------------- */

typedef enum plainleaf_mode {
    PLAINLEAF_MODE_AUTO = 0,     /* books of 1 MiB or more speed first, smaller ones accuracy first */
    PLAINLEAF_MODE_SPEED = 1,    /* the program's own markup scanner */
    PLAINLEAF_MODE_ACCURACY = 2  /* the HTML engine: the text a browser shows */
} plainleaf_mode;

typedef enum plainleaf_encoding {
    PLAINLEAF_ENCODING_UTF16LE = 0,  /* FF FE, then UTF-16LE: the system's format */
    PLAINLEAF_ENCODING_UTF8 = 1,
    PLAINLEAF_ENCODING_UTF8_BOM = 2,
    PLAINLEAF_ENCODING_UTF16BE = 3,
    /* The legacy Chinese encodings, without mark, by the library's own tables (the same bytes on
     * every system). GB18030 holds every character; a character that GBK or Big5 cannot hold is
     * written as '?', and the result's message says how many were. */
    PLAINLEAF_ENCODING_GB18030 = 4,
    PLAINLEAF_ENCODING_GBK = 5,
    PLAINLEAF_ENCODING_BIG5 = 6
} plainleaf_encoding;

typedef enum plainleaf_newline { PLAINLEAF_NEWLINE_CRLF = 0, PLAINLEAF_NEWLINE_LF = 1 } plainleaf_newline;

/* Polled between archive members and between chapters, from any of the conversion's threads
 * (possibly from several at once): nonzero stops the conversion, which then writes nothing and
 * gives PLAINLEAF_ERROR_CANCELLED. */
typedef int (*plainleaf_cancel_fn)(void* user_data);

typedef struct plainleaf_options {
    size_t size;            /* sizeof(plainleaf_options): plainleaf_options_init sets it */
    plainleaf_mode mode;    /* PLAINLEAF_MODE_AUTO */
    int book_info;          /* nonzero: the book-information block at the head (1) */
    int chapter_titles;     /* nonzero: the chapter-title block after it (0) */
    unsigned threads;       /* threads converting one book's chapters, 1 to 8; 0: one per core (0) */
    plainleaf_encoding encoding;  /* for files and buffers (PLAINLEAF_ENCODING_UTF16LE) */
    plainleaf_newline newline;    /* PLAINLEAF_NEWLINE_CRLF */
    int overwrite_archive;  /* nonzero: a target that is a ZIP archive (an EPUB) may be replaced (0) */
    plainleaf_cancel_fn cancel;   /* NULL: never cancelled */
    void* cancel_user_data;
    /* Simplified <-> Traditional Chinese by OpenCC, phrase by phrase, for the chapters, their
     * titles and the book information's values: one of "s2t", "t2s", "s2tw", "tw2s", "s2twp",
     * "tw2sp", "s2hk", "hk2s", "t2tw", "t2hk"; NULL or "": none (NULL). Another name gives
     * PLAINLEAF_ERROR_ARGUMENT. Options of an older header, whose size ends before this field,
     * get none. */
    const char* chinese;
} plainleaf_options;

/* The defaults, the values in brackets above. NULL options anywhere below mean these. */
PLAINLEAF_API void plainleaf_options_init(plainleaf_options* options);

/* ---- Whole books ------------------------------------------------------------------------- */

/* Converts the book at book_path into the file at target_path, which is replaced only once the
 * whole text is written (a character device, FIFO or socket is written into where it is). A
 * target that cannot be made is reported before the book is unpacked. The book itself is never
 * written over. result may be NULL. */
PLAINLEAF_API plainleaf_status plainleaf_convert_file(const char* book_path, const char* target_path,
                                                      const plainleaf_options* options, plainleaf_result* result);

/* Converts the book into a buffer of the options' encoding and line ends (mark included), which
 * the caller frees with plainleaf_free. *text gets the bytes followed by two NUL bytes (not
 * counted in *length); on failure *text is NULL and *length 0. */
PLAINLEAF_API plainleaf_status plainleaf_convert_buffer(const char* book_path, const plainleaf_options* options,
                                                        char** text, size_t* length, plainleaf_result* result);

/* Frees a buffer this library gave; NULL is ignored. Freeing one buffer twice is undefined. */
PLAINLEAF_API void plainleaf_free(void* buffer);

/* ---- Chapter by chapter ------------------------------------------------------------------ */

typedef struct plainleaf_chapters plainleaf_chapters;

/* One spine entry's text. The pointers stay valid until the next call on the handle. Joined in
 * order, each text followed by an empty line (CR LF CR LF, or LF LF), the chapters give the text
 * of plainleaf_convert_buffer without the two blocks at its head. */
typedef struct plainleaf_chapter {
    size_t size;        /* set by the caller: sizeof(plainleaf_chapter) */
    size_t index;       /* 0, 1, 2, ... in reading order */
    const char* href;   /* the manifest href, as the package document writes it */
    const char* title;  /* the navigation's label for the chapter; "" when it has none */
    const char* text;   /* UTF-8 with the options' line ends, NUL-terminated; may be "" */
    size_t text_length; /* bytes of text */
} plainleaf_chapter;

/* Unpacks the book and gives a handle that walks its spine. Only options' mode, threads,
 * newline and cancel apply. On failure *chapters is NULL. */
PLAINLEAF_API plainleaf_status plainleaf_chapters_open(const char* book_path, const plainleaf_options* options,
                                                       plainleaf_chapters** chapters, plainleaf_result* result);

/* The next chapter: PLAINLEAF_OK and *chapter filled, PLAINLEAF_END when the spine is done, or
 * an error (PLAINLEAF_ERROR_CANCELLED, PLAINLEAF_ERROR_NO_MEMORY). */
PLAINLEAF_API plainleaf_status plainleaf_chapters_next(plainleaf_chapters* chapters, plainleaf_chapter* chapter);

/* Ends the walk at any point and removes its work folder; NULL is ignored. */
PLAINLEAF_API void plainleaf_chapters_close(plainleaf_chapters* chapters);

/* ---- Metadata ---------------------------------------------------------------------------- */

typedef struct plainleaf_metadata plainleaf_metadata;

/* Reads the package document's metadata. On failure *metadata is NULL. */
PLAINLEAF_API plainleaf_status plainleaf_metadata_read(const char* book_path, plainleaf_metadata** metadata,
                                                       plainleaf_result* result);

/* The first value the book gives for key ("title", "creator", "publisher", "description",
 * "language", "identifier"), UTF-8; "" when it gives none, NULL for an unknown key. Valid until
 * plainleaf_metadata_free. */
PLAINLEAF_API const char* plainleaf_metadata_get(const plainleaf_metadata* metadata, const char* key);

PLAINLEAF_API void plainleaf_metadata_free(plainleaf_metadata* metadata);

#ifdef __cplusplus
}
#endif

#endif /* PLAINLEAF_PLAINLEAF_H */
