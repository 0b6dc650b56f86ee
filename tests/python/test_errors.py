"""Bad input: the Python exception it calls for, the cause in its message, nothing written."""

import errno
import os
import pathlib
import zipfile

import pytest

import plainleaf
from conftest import BOOKS, CONTAINER, write_epub

SMALL_BOOK = next(book for book in BOOKS if book.name == "liyafly-city-field-notes.epub")


def text_file(folder):
    path = folder / "notes.epub"
    path.write_text("not a book at all\n")
    return path


def empty_file(folder):
    path = folder / "empty.epub"
    path.write_bytes(b"")
    return path


def truncated_archive(folder):
    path = folder / "truncated.epub"
    data = SMALL_BOOK.read_bytes()
    path.write_bytes(data[: len(data) // 2])
    return path


def archive_without_package(folder):
    path = folder / "nopackage.epub"
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/epub+zip")
        archive.writestr("META-INF/container.xml", CONTAINER)
    return path


def book_without_text(folder):
    return write_epub(folder / "blank.epub", [("a.xhtml", "<p> </p>"), ("b.xhtml", "")])


BAD_BOOKS = [
    (text_file, plainleaf.BookError, "not an EPUB"),
    (empty_file, plainleaf.BookError, "not an EPUB"),
    (truncated_archive, plainleaf.BookError, "not an EPUB"),
    (archive_without_package, plainleaf.BookError, "no package document"),
    (lambda folder: folder / "missing.epub", FileNotFoundError, None),
    (lambda folder: folder, IsADirectoryError, None),
]

CALLS = {
    "convert": plainleaf.convert,
    "convert_file": lambda path: plainleaf.convert_file(path, pathlib.Path(os.fsdecode(path)).parent / "out.txt"),
    "chapters": lambda path: list(plainleaf.chapters(path)),
    "metadata": plainleaf.metadata,
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
@pytest.mark.parametrize("make, error, status", BAD_BOOKS, ids=lambda v: getattr(v, "__name__", None))
def test_a_bad_book_raises_its_exception(tmp_path, call, make, error, status):
    path = make(tmp_path)
    with pytest.raises(error) as raised:
        call(path)
    assert raised.value.filename == str(path)
    if status is not None:
        assert raised.value.status == status and str(path) in str(raised.value)
    else:
        assert raised.value.errno == {FileNotFoundError: errno.ENOENT, IsADirectoryError: errno.EISDIR}[error]
    assert not (tmp_path / "out.txt").exists()


def test_a_lost_chapter_is_told_by_a_warning_and_the_rest_converts(tmp_path):
    book = write_epub(tmp_path / "book.epub", [("a.xhtml", "<p>Kept.</p>"), ("gone.xhtml", "<p>Lost.</p>")],
                      missing={"gone.xhtml"})
    with pytest.warns(plainleaf.ChaptersLostWarning, match="gone.xhtml"):
        text = plainleaf.convert(book, book_info=False)
    assert "Kept." in text and "Lost." not in text
    with pytest.warns(plainleaf.ChaptersLostWarning, match="gone.xhtml"):
        plainleaf.convert_file(book, tmp_path / "out.txt")


def test_a_book_without_text_is_a_book_error_and_walks_as_blank_chapters(tmp_path):
    book = book_without_text(tmp_path)
    with pytest.raises(plainleaf.BookError) as raised:
        plainleaf.convert(book)
    assert raised.value.status == "no text"
    assert [chapter.text.strip() for chapter in plainleaf.chapters(book)] == ["", ""]


@pytest.mark.parametrize("path, error", [
    ("book\0.epub", ValueError),
    (b"book\0.epub", ValueError),
    (b"\xff\xfe.epub", ValueError),  # bytes that cannot be given as UTF-8
    (17, TypeError),
    (None, TypeError),
])
@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_path_that_is_no_path_raises_before_anything_is_read(call, path, error):
    with pytest.raises(error):
        call(path)


def test_a_path_may_be_str_bytes_or_path_like_in_any_script(tmp_path):
    folder = tmp_path / "书库 一"
    folder.mkdir()
    book = folder / "城市笔记.epub"
    book.write_bytes(SMALL_BOOK.read_bytes())
    texts = {plainleaf.convert(path) for path in (str(book), os.fsencode(book), book, SMALL_BOOK)}
    assert len(texts) == 1
    assert plainleaf.metadata(os.fsencode(book)) == plainleaf.metadata(SMALL_BOOK)
    plainleaf.convert_file(os.fsencode(book), folder / "城市笔记.txt")
    plainleaf.convert_file(SMALL_BOOK, tmp_path / "plain.txt")
    assert (folder / "城市笔记.txt").read_bytes() == (tmp_path / "plain.txt").read_bytes()


@pytest.mark.parametrize("options", [
    {"mode": "fast"}, {"newline": "\r"}, {"encoding": "latin-1"}, {"mode": None},
    {"threads": 9}, {"threads": -1}, {"threads": True}, {"threads": "4"}, {"threads": 2.0}, {"threads": None},
])
def test_an_unknown_option_value_raises_value_error(tmp_path, options):
    with pytest.raises(ValueError):
        plainleaf.convert_file(SMALL_BOOK, tmp_path / "out.txt", **options)
    assert not (tmp_path / "out.txt").exists()
    if "encoding" not in options:  # the options that the text and the walk take as well
        for call in (plainleaf.convert, plainleaf.chapters):
            with pytest.raises(ValueError):
                call(SMALL_BOOK, **options)


def test_a_target_that_cannot_be_written_is_an_output_error_and_the_book_stays(tmp_path):
    book = tmp_path / "book.epub"
    book.write_bytes(SMALL_BOOK.read_bytes())
    other = tmp_path / "other.epub"
    other.write_bytes(SMALL_BOOK.read_bytes())
    for target in (tmp_path / "no such folder" / "out.txt", book, tmp_path / "." / "book.epub", other):
        with pytest.raises(plainleaf.OutputError) as raised:
            plainleaf.convert_file(book, target)
        assert isinstance(raised.value, OSError)
        assert raised.value.filename == str(target) and str(target) in str(raised.value)
    assert book.read_bytes() == other.read_bytes() == SMALL_BOOK.read_bytes()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["book.epub", "other.epub"]


def test_a_failed_conversion_leaves_an_existing_target_as_it_was(tmp_path):
    target = tmp_path / "out.txt"
    target.write_text("the user's own text")
    with pytest.raises(plainleaf.BookError):
        plainleaf.convert_file(text_file(tmp_path), target)
    assert target.read_text() == "the user's own text"


@pytest.mark.parametrize(
    "locale, words",
    [
        ("zh_CN.UTF-8", "请选择正确的Epub文件！ 没有这个文件"),
        ("en_US.UTF-8", "Please choose an existing EPUB file. No such file"),
        ("C", "Please choose an existing EPUB file. No such file"),
    ],
)
def test_the_message_speaks_the_users_language(tmp_path, monkeypatch, locale, words):
    # As plainleaf-cli's: the locale of the moment decides; LANGUAGE would come first.
    monkeypatch.delenv("LANGUAGE", raising=False)
    monkeypatch.setenv("LC_ALL", locale)
    with pytest.raises(FileNotFoundError) as raised:
        plainleaf.convert(tmp_path / "missing.epub")
    assert words in str(raised.value)
