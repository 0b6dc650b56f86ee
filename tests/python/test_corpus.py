"""The module against the command line over every corpus book: the same text, the same bytes."""

import concurrent.futures

import pytest

import plainleaf
from conftest import BOOKS, cli_bytes, cli_text

MODES = ["speed", "accuracy"]


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("book", BOOKS, ids=lambda book: book.name)
def test_convert_gives_the_command_lines_text(book, mode):
    assert plainleaf.convert(book, mode=mode, newline="\n") == cli_text(book, f"--{mode}")


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("book", BOOKS, ids=lambda book: book.name)
def test_chapters_joined_give_the_text_without_the_blocks(book, mode):
    with plainleaf.chapters(book, mode=mode) as walk:
        walked = list(walk)
    assert [chapter.index for chapter in walked] == list(range(len(walked)))
    joined = "".join(chapter.text + "\r\n\r\n" for chapter in walked)
    assert joined == plainleaf.convert(book, mode=mode, book_info=False, chapter_titles=False)


# Each output form and the blocks, on a Chinese book in a legacy encoding and an English one;
# the chapters on one thread or on four give the same bytes as the default.
FORMS = [
    ({}, []),
    ({"threads": 1}, []),
    ({"threads": 4, "encoding": "utf-8"}, ["--encoding", "utf-8"]),
    ({"encoding": "utf-8", "newline": "\n"}, ["--encoding", "utf-8", "--newline", "lf"]),
    ({"encoding": "utf-8-bom"}, ["--encoding", "utf-8-bom"]),
    ({"encoding": "utf-16be", "chapter_titles": True, "book_info": False},
     ["--encoding", "utf-16be", "--chapter-titles", "--no-book-info"]),
]


@pytest.mark.parametrize("options, cli_options", FORMS)
@pytest.mark.parametrize("name", ["pandoc-epub2-hongloumeng-21-40-gbk.epub", "se-sherlock-holmes.epub"])
def test_convert_file_writes_the_command_lines_bytes(tmp_path, name, options, cli_options):
    book = next(book for book in BOOKS if book.name == name)
    target = tmp_path / "module.txt"
    written = plainleaf.convert_file(book, target, **options)
    expected = cli_bytes(book, tmp_path / "cli.txt", *cli_options)
    assert target.read_bytes() == expected
    assert written == len(expected)


def test_a_thread_pool_gives_the_texts_of_one_book_at_a_time():
    jobs = [(book, mode) for book in BOOKS for mode in MODES]
    one_at_a_time = [plainleaf.convert(book, mode=mode) for book, mode in jobs]
    # Every book twice at once too: the same book on two threads shares nothing either. The pool
    # holds the processors, so each of its conversions takes one chapter thread.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        side_by_side = list(pool.map(lambda job: plainleaf.convert(job[0], mode=job[1], threads=1), jobs + jobs))
    assert side_by_side == one_at_a_time + one_at_a_time
