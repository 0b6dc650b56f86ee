"""EPUB e-books to plain text: every chapter in reading order, in the right encoding.

    import plainleaf
    text = plainleaf.convert("Novel.epub", newline="\\n")
    plainleaf.convert_file("Novel.epub", "Novel.txt")        # the bytes plainleaf-cli writes
    for chapter in plainleaf.chapters("Novel.epub"):         # one chapter in memory at a time
        print(chapter.index, chapter.title, len(chapter.text))
    plainleaf.metadata("Novel.epub").title

Conversions release the GIL, so a ThreadPoolExecutor converts books on every core (give each
conversion threads=1 then: the pool has the processors). Ctrl-C stops a conversion on the main
thread within a chapter, with nothing written. A book is unpacked into a private work folder
below $XDG_CACHE_HOME/plainleaf (else ~/.cache/plainleaf), removed when the call or the chapter
iterator ends.

Failures raise FileNotFoundError (no such book), IsADirectoryError (the path is a folder), or a
plainleaf.Error: BookError for a file that is not a usable book, OutputError (also an OSError)
for a file that cannot be written. A path is a str, bytes or os.PathLike; one with a NUL
character, or that cannot be given as UTF-8, raises ValueError, and one of another type TypeError.
"""

import errno as _errno
import operator as _operator
import os as _os
import threading as _threading
import warnings as _warnings
from typing import NamedTuple as _NamedTuple

from . import _plainleaf

__all__ = [
    "convert", "convert_file", "chapters", "metadata", "Chapter", "Chapters", "Metadata",
    "Error", "BookError", "OutputError", "ChaptersLostWarning", "__version__",
]

__version__ = _plainleaf.version()


class Error(Exception):
    """A book that plainleaf could not convert. `status` names the cause ("not an EPUB", "no text", ...)
    and `filename` the book or target it concerns."""

    def __init__(self, message, status="", filename=None):
        super().__init__(message)
        self.status = status
        self.filename = filename


class BookError(Error):
    """The file is not a book plainleaf can read: not an EPUB (not a ZIP archive, empty, cut
    short, too large), no package document, or no text."""


class OutputError(Error, OSError):
    """A file could not be written: the target (left as it was), the target that is the book
    itself, or the work folder that the book is unpacked into."""

    def __init__(self, message, status="", filename=None):
        OSError.__init__(self, message)
        self.status = status
        self.filename = filename

    def __str__(self):
        return self.args[0]


class ChaptersLostWarning(UserWarning):
    """The book converted, but chapters whose file is missing or damaged were left out; the
    message names them."""


class Chapter(_NamedTuple):
    """One entry of the book's spine: `index` in reading order from 0, the manifest `href` as the
    package document writes it, the navigation's `title` ("" when it has none) and the `text`."""

    index: int
    href: str
    title: str
    text: str


class Metadata(_NamedTuple):
    """What the package document says of the book; None where it says nothing."""

    title: "str | None"
    creator: "str | None"
    publisher: "str | None"
    description: "str | None"
    language: "str | None"
    identifier: "str | None"


_MODES = {
    "auto": _plainleaf.Mode.AUTO,
    "speed": _plainleaf.Mode.SPEED,
    "accuracy": _plainleaf.Mode.ACCURACY,
}
_NEWLINES = {"\r\n": _plainleaf.Newline.CRLF, "\n": _plainleaf.Newline.LF}
_ENCODINGS = {
    "utf-16le": _plainleaf.Encoding.UTF16LE,
    "utf-8": _plainleaf.Encoding.UTF8,
    "utf-8-bom": _plainleaf.Encoding.UTF8_BOM,
    "utf-16be": _plainleaf.Encoding.UTF16BE,
}
_MAX_THREADS = 8
_BOOK_STATUSES = {_plainleaf.ERROR_NOT_AN_EPUB, _plainleaf.ERROR_NO_PACKAGE, _plainleaf.ERROR_NO_TEXT}
_OUTPUT_STATUSES = {_plainleaf.ERROR_OUTPUT, _plainleaf.ERROR_TARGET_IS_BOOK, _plainleaf.ERROR_WORK_FOLDER}


def _choice(name, value, table):
    try:
        return table[value]
    except (KeyError, TypeError):
        choices = ", ".join(repr(key) for key in table)
        raise ValueError(f"{name} must be one of {choices}, not {value!r}") from None


def _threads(value):
    """The chapter threads the library takes: an int from 0 to 8 (a bool, though an int to
    Python, is a mistake here)."""
    try:
        count = None if isinstance(value, bool) else _operator.index(value)
    except TypeError:
        count = None
    if count is None or not 0 <= count <= _MAX_THREADS:
        raise ValueError(f"threads must be an int from 0 to {_MAX_THREADS}, not {value!r}")
    return count


def _native_path(path, name="path"):
    """The path as the UTF-8 bytes the library takes: str, bytes (decoded as os.fsdecode does)
    or os.PathLike."""
    given = _os.fspath(path)  # TypeError for anything else
    text = _os.fsdecode(given)
    if "\0" in text:
        raise ValueError(f"{name} has an embedded NUL character: {given!r}")
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError(f"{name} cannot be given as UTF-8: {given!r}") from None


def _interruptible():
    # Python runs signal handlers on the main thread only; elsewhere nothing needs watching.
    return _threading.current_thread() is _threading.main_thread()


def _check(outcome, path, target=None):
    """Raises for a failed call; warns of lost chapters; gives the call's value."""
    status, message, lost, value = outcome
    if status >= 0:
        if lost:
            _warnings.warn(f"{_os.fsdecode(path)}: {message}", ChaptersLostWarning, stacklevel=3)
        return value
    name = _plainleaf.status_name(status)
    book = _os.fsdecode(path)
    text = message or name
    if status == _plainleaf.ERROR_NOT_FOUND:
        raise FileNotFoundError(_errno.ENOENT, text, book)
    if status == _plainleaf.ERROR_IS_A_FOLDER:
        raise IsADirectoryError(_errno.EISDIR, text, book)
    if status in _BOOK_STATUSES:
        raise BookError(f"{book}: {text}", name, book)
    if status in _OUTPUT_STATUSES:
        concerned = book if status == _plainleaf.ERROR_WORK_FOLDER or target is None else _os.fsdecode(target)
        raise OutputError(f"{concerned}: {text}", name, concerned)
    if status == _plainleaf.ERROR_NO_MEMORY:
        raise MemoryError(f"{book}: {text}")
    if status == _plainleaf.ERROR_ARGUMENT:
        raise ValueError(f"{book}: {text}")
    raise Error(f"{book}: {text}", name, book)


def convert(path, *, mode="auto", book_info=True, chapter_titles=False, newline="\r\n", threads=0):
    """Converts the EPUB book at path and returns its text: the text plainleaf-cli writes, as a
    str without a byte-order mark.

    mode: "accuracy" (the text a browser shows), "speed" (the program's own, faster scanner), or
        "auto": speed for books of 1 MiB or more, accuracy for smaller ones.
    book_info: the book-information block (title, author, publisher, description) at the head.
    chapter_titles: the table of contents after it.
    newline: the line ends, "\\r\\n" (the system's format) or "\\n".
    threads: the threads converting this book's chapters, 1 to 8, or 0: one per processor (at
        most 8). A thread pool converting books side by side has the processors already: give
        each conversion threads=1.

    Raises FileNotFoundError, IsADirectoryError, BookError (not an EPUB, no package document,
    no text) or OutputError (the work folder cannot be made). Chapters that the book lacks or
    whose data is damaged are left out with a ChaptersLostWarning.
    """
    native = _native_path(path)
    options = (_choice("mode", mode, _MODES), bool(book_info), bool(chapter_titles),
               _choice("newline", newline, _NEWLINES), _threads(threads))
    return _check(_plainleaf.convert(native, *options, _interruptible()), native)


def convert_file(path, target, *, mode="auto", book_info=True, chapter_titles=False, encoding="utf-16le",
                 newline="\r\n", threads=0):
    """Converts the EPUB book at path into the file target: the bytes plainleaf-cli writes.
    Returns the number of bytes written.

    The target is replaced only once the whole text is written (a FIFO or character device is
    written into where it is); a target that cannot be made is reported before the book is
    unpacked, and one that is the book itself, or another EPUB, is never written over.

    encoding: "utf-16le" (behind FF FE: the system's format), "utf-8", "utf-8-bom" or "utf-16be".
    mode, book_info, chapter_titles, newline, threads: as for convert().

    Raises what convert() raises, and OutputError when the target cannot be written.
    """
    native = _native_path(path)
    native_target = _native_path(target, "target")
    options = (_choice("mode", mode, _MODES), bool(book_info), bool(chapter_titles),
               _choice("encoding", encoding, _ENCODINGS), _choice("newline", newline, _NEWLINES),
               _threads(threads))
    return _check(_plainleaf.convert_file(native, native_target, *options, _interruptible()), native, native_target)


class Chapters:
    """An iterator over a book's chapters in reading order, one Chapter at a time; made by
    plainleaf.chapters(). Each chapter is converted when it is asked for, so memory holds one.

    The book stays unpacked in a work folder until the iterator is exhausted or closed: close()
    it, use it in a with statement, or let it be collected, when the walk is abandoned half-way.
    """

    def __init__(self, path, *, mode="auto", newline="\r\n", threads=0):
        self._path = _native_path(path)
        options = (_choice("mode", mode, _MODES), _choice("newline", newline, _NEWLINES), _threads(threads))
        self._walk = _plainleaf.ChapterWalk()
        _check(self._walk.open(self._path, *options, _interruptible()), self._path)

    def __iter__(self):
        return self

    def __next__(self):
        status, chapter = self._walk.next(_interruptible())
        if status == _plainleaf.END:
            raise StopIteration
        if status != _plainleaf.OK:
            _check((status, "", 0, None), self._path)
        return Chapter._make(chapter)

    def close(self):
        """Ends the walk and removes the work folder; the iterator then gives no more chapters."""
        self._walk.close()

    @property
    def closed(self):
        return self._walk.closed

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()
        return False


def chapters(path, *, mode="auto", newline="\r\n", threads=0):
    """Iterates over the chapters of the EPUB book at path: a Chapter(index, href, title, text)
    for each spine entry, in reading order, one converted at a time.

    Joined in order, each text followed by an empty line (newline twice), the texts give
    convert(path, book_info=False, chapter_titles=False) with the same mode and newline.
    A chapter's title is the label of the first navigation entry (the NCX, else the EPUB 3
    navigation document) that points into its file; "" when none does.

    mode, newline: as for convert(). threads is taken and checked as convert() takes it; a walk
    converts each chapter on the thread that asks for it. Raises what convert() raises, when it
    is called (the book is unpacked then) or while iterating.

        with plainleaf.chapters("Novel.epub", newline="\\n") as walk:
            for chapter in walk:
                ...
    """
    return Chapters(path, mode=mode, newline=newline, threads=threads)


def metadata(path):
    """Reads what the EPUB book at path says of itself: a Metadata(title, creator, publisher,
    description, language, identifier), each the first value the package document gives, or
    None where it gives none.

    Raises FileNotFoundError, IsADirectoryError or BookError as convert() does.
    """
    native = _native_path(path)
    fields = _check(_plainleaf.metadata(native, _interruptible()), native)
    return Metadata(**{key: value or None for key, value in fields.items()})
