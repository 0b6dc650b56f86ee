"""plainleaf.dask: a library converted on a Dask cluster of two worker processes gives the bytes
of plainleaf-cli -o over the same folder, and a worker killed while it converts a book loses no
book: the scheduler gives the task to another worker, and the target is written once, whole."""

import os
import pathlib
import shutil
import signal
import subprocess
import threading
import time

import pytest
from distributed import Client, LocalCluster

import plainleaf.dask
from conftest import BOOKS, CLI, write_epub


def files(folder):
    return {p.relative_to(folder).as_posix(): p.read_bytes() for p in sorted(pathlib.Path(folder).rglob("*"))
            if p.is_file()}


@pytest.fixture(scope="module")
def workers(tmp_path_factory):
    # The workers unpack books into a work root of their own: one that is killed cannot clean up.
    cache = tmp_path_factory.mktemp("worker-cache")
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      env={"XDG_CACHE_HOME": str(cache)}) as cluster, Client(cluster) as client:
        client.wait_for_workers(2, timeout=60)
        yield client, cache / "plainleaf"


def test_targets_are_planned_as_the_command_line_plans_them(tmp_path):
    books = [tmp_path / "lib/b/Novel.epub", tmp_path / "lib/a.EPUB", tmp_path / "lib/./a.EPUB", tmp_path / "lib/a.epub"]
    planned = plainleaf.dask.plan_targets(books, "out")
    assert [(pathlib.Path(b).relative_to(tmp_path).as_posix(), t) for b, t in planned] == [
        ("lib/a.EPUB", "out/a.txt"), ("lib/a.epub", "out/a (2).txt"), ("lib/b/Novel.epub", "out/b/Novel.txt")]
    with pytest.raises(ValueError):
        plainleaf.dask.plan_targets([tmp_path / "elsewhere/x.epub"], "out", base=tmp_path / "lib")


def test_the_corpus_on_two_workers_gives_the_command_lines_bytes(workers, tmp_path):
    client, _ = workers
    library = tmp_path / "library"
    (library / "copies").mkdir(parents=True)
    for book in BOOKS:
        shutil.copy(book, library)
        shutil.copy(book, library / "copies")
    subprocess.run([CLI, "-q", "-j", "2", "-o", str(tmp_path / "local"), str(library)], check=True)
    results = plainleaf.dask.convert_library(sorted(library.rglob("*.epub")), str(tmp_path / "dask"), client)
    assert len(results) == 2 * len(BOOKS)
    assert [r["book"] for r in results if r["outcome"] != "converted"] == []
    assert len({r["worker"] for r in results}) == 2, "both workers took books"
    assert files(tmp_path / "dask") == files(tmp_path / "local")


def test_a_worker_killed_while_it_converts_loses_no_book(workers, tmp_path):
    client, work_root = workers
    library = tmp_path / "library"
    library.mkdir()
    # Large enough that it is still being converted when the test sees its work folder.
    body = "<p>" + "江河 mountains and rivers " * 2000 + "</p>"
    write_epub(library / "large.epub", [(f"c{i}.xhtml", body * 8) for i in range(120)])
    for book in BOOKS[:6]:
        shutil.copy(book, library)
    books = sorted(library.glob("*.epub"))
    options = {"mode": "accuracy"}

    done = {}
    thread = threading.Thread(target=lambda: done.update(
        results=plainleaf.dask.convert_library(books, str(tmp_path / "dask"), client, **options)))
    thread.start()
    killed = None
    deadline = time.monotonic() + 60
    while killed is None and time.monotonic() < deadline:
        for address, keys in client.processing().items():
            if any("large.epub" in str(key) for key in keys) and work_root.exists() and any(work_root.iterdir()):
                pid = client.run(os.getpid, workers=[address])[address]
                os.kill(pid, signal.SIGKILL)
                killed = address
        time.sleep(0.01)
    thread.join(timeout=120)
    assert killed, "the large book was never seen converting on a worker"
    assert not thread.is_alive()

    results = {pathlib.Path(r["book"]).name: r for r in done["results"]}
    assert sorted(results) == sorted(b.name for b in books)
    assert [name for name, r in results.items() if r["outcome"] != "converted"] == []
    # The book the killed worker held was converted again, by another worker.
    assert results["large.epub"]["worker"] != killed
    expected = tmp_path / "expected.txt"
    subprocess.run([CLI, "-q", "--accuracy", str(library / "large.epub"), str(expected)], check=True)
    assert (tmp_path / "dask/large.txt").read_bytes() == expected.read_bytes()
    # Nothing half-written stands as a text: only whole targets (and, at most, the dead worker's
    # unfinished new file, hidden and never renamed into place).
    texts = sorted(p.name for p in (tmp_path / "dask").iterdir() if not p.name.startswith(".plainleaf-"))
    assert texts == sorted(b.stem + ".txt" for b in books)
