"""The chapter walk: titles from the navigation, a walk abandoned or outliving its book, and
metadata."""

import concurrent.futures
import gc

import pytest

import plainleaf
from conftest import CORPUS, work_folders, write_epub

CHAPTERS = [("one.xhtml", "<p>First.</p>"), ("two.xhtml", "<p>Second.</p>"), ("three.xhtml", "<p>Third.</p>")]


@pytest.mark.parametrize("navigation", [
    # The first entry that points into the file names it, whatever its fragment; the NCX wins
    # over a navigation document; a file no entry points into has no title.
    {"ncx": [("two.xhtml#part", "Zwei"), ("one.xhtml", "Eins"), ("two.xhtml", "Later")]},
    {"nav": [("two.xhtml#part", "Zwei"), ("one.xhtml", "Eins"), ("two.xhtml", "Later")]},
    {"ncx": [("two.xhtml#part", "Zwei"), ("one.xhtml", "Eins")], "nav": [("three.xhtml", "Drei")]},
])
def test_titles_come_from_the_first_navigation_entry_for_the_file(tmp_path, navigation):
    book = write_epub(tmp_path / "book.epub", CHAPTERS, **navigation)
    walked = list(plainleaf.chapters(book))
    assert [(c.index, c.href, c.title, c.text) for c in walked] == [
        (0, "one.xhtml", "Eins", "First."), (1, "two.xhtml", "Zwei", "Second."), (2, "three.xhtml", "", "Third.")]


@pytest.mark.parametrize("name, expected", [
    # NCX only, hrefs percent-encoded, nested navPoints whose first in document order names the file
    ("gutenberg-liber-esther-spaced-names.epub", {
        "Chapter%20001.xhtml": "",
        "Chapter%20002.xhtml": "LIBER ESTHER. PARS PRIOR. NARRATIONES PROTOCANONICAE, 1:1-10:3.",
        "Chapter%20003.xhtml": "PARALLELISMUS MEMBRORUM."}),
    # a navigation document only
    ("idpf-alice-illustrated.epub", {
        "titlepage.xhtml": "Title Page", "chapter_001.xhtml": "Down The Rabbit-Hole",
        "chapter_009.xhtml": "Who Stole The Tarts?"}),
])
def test_corpus_books_have_titles_from_their_navigation(name, expected):
    titles = {chapter.href: chapter.title for chapter in plainleaf.chapters(CORPUS / name)}
    assert {href: titles.get(href) for href in expected} == expected


def test_a_walk_abandoned_half_way_leaves_no_work_folder(tmp_path):
    book = write_epub(tmp_path / "book.epub", CHAPTERS)
    walk = plainleaf.chapters(book)
    assert next(walk).index == 0
    assert work_folders() != []  # the book is unpacked while the walk is open
    del walk
    gc.collect()
    assert work_folders() == []

    with plainleaf.chapters(book) as walk:
        next(walk)
    assert walk.closed and work_folders() == []
    assert list(walk) == []  # a closed walk gives nothing more, and says so without raising

    for chapter in plainleaf.chapters(book):
        break
    gc.collect()
    assert work_folders() == []


def test_a_walk_outlives_its_book(tmp_path):
    book = write_epub(tmp_path / "book.epub", CHAPTERS)
    with plainleaf.chapters(book) as walk:
        first = next(walk)
        book.unlink()
        rest = list(walk)
    assert [first.text] + [c.text for c in rest] == ["First.", "Second.", "Third."]


def test_threads_sharing_one_walk_take_turns():
    # The library's handle serves one thread at a time; the iterator makes them take turns.
    book = CORPUS / "debian-live-manual-en.epub"  # 190 spine entries
    expected = list(plainleaf.chapters(book))
    with plainleaf.chapters(book) as walk:
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            taken = pool.map(lambda _: list(walk), range(4))
            shared = sorted(chapter for part in taken for chapter in part)
    assert shared == expected


def test_a_walk_ends_by_itself_at_its_end(tmp_path):
    walk = plainleaf.chapters(write_epub(tmp_path / "book.epub", CHAPTERS))
    assert len(list(walk)) == 3
    assert walk.closed and work_folders() == []


@pytest.mark.parametrize("name, expected", [
    ("idpf-wasteland.epub", {"title": "The Waste Land", "creator": "T.S. Eliot", "publisher": None,
                             "language": "en-US", "identifier": "code.google.com.epub-samples.wasteland-basic"}),
    ("pandoc-epub3-hongloumeng-01-20.epub", {"title": "红楼梦（程高本）第一回至第二十回", "creator": "曹雪芹 高鹗",
                                             "language": "zh-CN"}),
    # several of each, the description written before the publisher: the first of each
    ("versone-typical-epub2.epub", {"title": "Test title 1", "creator": "John Doe", "publisher": "Test publisher 1",
                                    "description": "Test description", "language": "en",
                                    "identifier": "https://example.com/books/123"}),
])
def test_metadata_gives_the_first_value_of_each_field(name, expected):
    found = plainleaf.metadata(CORPUS / name)._asdict()
    assert {key: found[key] for key in expected} == expected
