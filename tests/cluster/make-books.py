"""Writes COUNT generated EPUB books of CHAPTERS chapters of about KB kilobytes of XHTML each
into FOLDER (book-000.epub, ...): the same bytes for the same arguments.

usage: make-books.py FOLDER COUNT CHAPTERS KB
"""
import random
import sys
import zipfile
from pathlib import Path

CONTAINER = """<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>"""

WORDS = "江 河 山 海 风 雨 书 读 the river and mountain wind rain book reads".split()


def chapter(rng, number, kb):
    # A few kilobytes of random words, repeated: as much markup as asked for, made quickly.
    block = "\n".join(
        f'<p class="t{number % 3}">' + " ".join(rng.choice(WORDS) for _ in range(60)) + f" <b>{number}</b></p>"
        for _ in range(8))
    body = "\n".join([block] * max(1, kb * 1024 // len(block.encode())))
    return ('<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
            f"<head><title>Chapter {number}</title></head><body><h1>Chapter {number}</h1>{body}</body></html>")


def write_book(path, seed, chapters, kb):
    rng = random.Random(seed)
    items = "".join(f'<item id="c{i}" href="c{i}.xhtml" media-type="application/xhtml+xml"/>' for i in range(chapters))
    spine = "".join(f'<itemref idref="c{i}"/>' for i in range(chapters))
    opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="id">'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
           f"<dc:title>Generated {seed}</dc:title><dc:identifier id=\"id\">gen-{seed}</dc:identifier></metadata>"
           f"<manifest>{items}</manifest><spine>{spine}</spine></package>")
    with zipfile.ZipFile(path, "w") as book:
        book.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip", compress_type=zipfile.ZIP_STORED)
        book.writestr(zipfile.ZipInfo("META-INF/container.xml"), CONTAINER, compress_type=zipfile.ZIP_DEFLATED)
        book.writestr(zipfile.ZipInfo("OEBPS/content.opf"), opf, compress_type=zipfile.ZIP_DEFLATED)
        for i in range(chapters):
            book.writestr(zipfile.ZipInfo(f"OEBPS/c{i}.xhtml"), chapter(rng, i, kb), compress_type=zipfile.ZIP_DEFLATED)


def main():
    folder, count, chapters, kb = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    folder.mkdir(parents=True, exist_ok=True)
    for n in range(count):
        write_book(folder / f"book-{n:03}.epub", n, chapters, kb)


if __name__ == "__main__":
    main()
