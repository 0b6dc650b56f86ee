#pragma once
// Where a manifest href leads inside the work folder.

#include <string>
#include <string_view>

class NativePathResolver;
struct EpubBook;

// The chapter file that href names below book.contentFolder: the literal join (contentFolder,
// '\', href) when a file is there, else the href without its fragment and with its %XX escapes
// decoded as UTF-8. Empty when neither names a file inside the work folder: a book's hrefs never
// reach other files of the machine. The file's path comes back as the file system spells it, so
// that reading it needs no search for its letter case; names keeps the work folder's listings,
// read once however many hrefs a spine has.
std::u16string ResolveChapterPath(const EpubBook& book, std::u16string_view href, NativePathResolver& names);

// The same for a single href.
std::u16string ResolveChapterPath(const EpubBook& book, std::u16string_view href);

// The href's path part: fragment removed, percent-escapes decoded as UTF-8.
std::u16string DecodeHref(std::u16string_view href);
