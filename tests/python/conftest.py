"""What the module's tests share: the corpus, the command line to compare with, a scratch work
root, and books written on the spot.

The ctest test runs them with PYTHONPATH at the build's python/ folder and names the corpus and
plainleaf-cli through PLAINLEAF_CORPUS_DIR and PLAINLEAF_CLI.
"""

import os
import pathlib
import subprocess
import tempfile
import zipfile

import pytest

# The library puts its work folders below $XDG_CACHE_HOME/plainleaf: a scratch folder of this run,
# set before the library first looks, so that the tests can see that nothing is left in it.
_scratch_cache = tempfile.TemporaryDirectory(prefix="plainleaf-pytest-")
os.environ["XDG_CACHE_HOME"] = _scratch_cache.name
WORK_ROOT = pathlib.Path(_scratch_cache.name) / "plainleaf"

CORPUS = pathlib.Path(os.environ.get("PLAINLEAF_CORPUS_DIR", pathlib.Path(__file__).parents[3] / "shared" / "corpus"))
CLI = os.environ.get("PLAINLEAF_CLI", "plainleaf-cli")
BOOKS = sorted(CORPUS.glob("*.epub"))


def pytest_collection_modifyitems(session, config, items):
    # A corpus that is missing must fail the run, not shrink it to nothing.
    if not BOOKS:
        raise pytest.UsageError(f"no EPUB books in the corpus folder {CORPUS}")


def work_folders():
    """What the library has left in the work root: nothing once every call and walk has ended."""
    return sorted(p.name for p in WORK_ROOT.iterdir()) if WORK_ROOT.exists() else []


@pytest.fixture(autouse=True)
def no_work_folder_left():
    yield
    assert work_folders() == []


def cli_text(book, *options):
    """The command line's text of a book for "-": UTF-8 without mark, LF line ends."""
    run = subprocess.run([CLI, "--quiet", *options, str(book), "-"], capture_output=True, check=True)
    return run.stdout.decode("utf-8")


def cli_bytes(book, target, *options):
    subprocess.run([CLI, "--quiet", *options, str(book), str(target)], capture_output=True, check=True)
    return pathlib.Path(target).read_bytes()


CONTAINER = """<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>"""


def xhtml(body):
    return (f'<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
            f"<head><title></title></head><body>{body}</body></html>")


def write_epub(path, chapters, *, title="T", nav=None, ncx=None, missing=()):
    """An EPUB of the chapters given as (file name below OEBPS, body markup), in spine order; nav
    and ncx as (file name, label) pairs make a navigation document or an NCX naming those files;
    the chapters named in missing are in the package document but not in the archive."""
    items = [f'<item id="c{i}" href="{name}" media-type="application/xhtml+xml"/>'
             for i, (name, _) in enumerate(chapters)]
    spine_toc = ""
    members = []
    if nav is not None:
        items.append('<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>')
        entries = "".join(f'<li><a href="{name}">{label}</a></li>' for name, label in nav)
        members.append(("OEBPS/nav.xhtml",
                        '<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml" '
                        'xmlns:epub="http://www.idpf.org/2007/ops"><head><title>nav</title></head><body>'
                        f'<nav epub:type="toc"><ol>{entries}</ol></nav></body></html>'))
    if ncx is not None:
        items.append('<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>')
        spine_toc = ' toc="ncx"'
        points = "".join(f'<navPoint id="p{i}" playOrder="{i + 1}"><navLabel><text>{label}</text></navLabel>'
                         f'<content src="{name}"/></navPoint>' for i, (name, label) in enumerate(ncx))
        members.append(("OEBPS/toc.ncx",
                        '<?xml version="1.0" encoding="utf-8"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" '
                        f'version="2005-1"><head/><docTitle><text>{title}</text></docTitle>'
                        f"<navMap>{points}</navMap></ncx>"))
    spine = "".join(f'<itemref idref="c{i}"/>' for i in range(len(chapters)))
    opf = ('<?xml version="1.0" encoding="utf-8"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0" '
           'unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
           f'<dc:title>{title}</dc:title><dc:identifier id="id">urn:test:1</dc:identifier>'
           f'<dc:language>en</dc:language></metadata><manifest>{"".join(items)}</manifest>'
           f"<spine{spine_toc}>{spine}</spine></package>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
        archive.writestr("META-INF/container.xml", CONTAINER)
        archive.writestr("OEBPS/content.opf", opf)
        for name, data in members:
            archive.writestr(name, data)
        for name, body in chapters:
            if name not in missing:
                archive.writestr(f"OEBPS/{name}", xhtml(body))
    return path
