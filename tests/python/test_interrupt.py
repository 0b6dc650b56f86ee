"""A long conversion: Python runs beside it, and Ctrl-C stops it with nothing written."""

import _thread
import signal
import subprocess
import sys
import threading
import time

import pytest

import plainleaf
from conftest import work_folders, write_epub


@pytest.fixture(scope="module")
def big_book(tmp_path_factory):
    # Enough chapters that unpacking and converting them takes far longer than a poll below.
    paragraph = "<p>" + "Lorem ipsum dolor sit amet, 红楼梦 consectetur adipiscing elit. " * 40 + "</p>"
    body = paragraph * 40
    chapters = [(f"ch{n:04}.xhtml", f"<h1>Chapter {n}</h1>{body}") for n in range(600)]
    return write_epub(tmp_path_factory.mktemp("big") / "big.epub", chapters)


def watch_for_work_folder(until):
    """Waits until the book's work folder appears (the conversion is under way) or until is set;
    True when it appeared."""
    while not until.is_set():
        if work_folders():
            return True
        time.sleep(0.0005)
    return False


CALLS = {
    "convert_file": lambda book, target: plainleaf.convert_file(book, target),
    "convert": lambda book, target: plainleaf.convert(book),
    "chapters": lambda book, target: list(plainleaf.chapters(book)),
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_ctrl_c_stops_a_conversion_and_nothing_is_written(big_book, tmp_path, call):
    target = tmp_path / "big.txt"
    done = threading.Event()

    def interrupt_once_under_way():
        if watch_for_work_folder(done):
            _thread.interrupt_main()  # as if SIGINT arrived: the main thread's handler raises

    watcher = threading.Thread(target=interrupt_once_under_way)
    watcher.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call(big_book, target)
    finally:
        done.set()
        watcher.join()
    # Had the conversion gone on to its end, the target would be there.
    assert list(tmp_path.iterdir()) == []
    assert work_folders() == []


def test_sigint_from_outside_ends_the_program_with_nothing_written(big_book, tmp_path):
    target = tmp_path / "big.txt"
    program = "import sys, plainleaf; plainleaf.convert_file(sys.argv[1], sys.argv[2])"
    child = subprocess.Popen([sys.executable, "-c", program, str(big_book), str(target)], stderr=subprocess.PIPE)
    ended = threading.Event()
    threading.Thread(target=lambda: (child.wait(), ended.set()), daemon=True).start()
    under_way = watch_for_work_folder(ended)
    child.send_signal(signal.SIGINT)
    _, errors = child.communicate(timeout=120)
    assert under_way, "the conversion ended before it could be interrupted"
    assert child.returncode != 0 and b"KeyboardInterrupt" in errors
    assert list(tmp_path.iterdir()) == []


def test_a_conversion_on_another_thread_lets_python_run(big_book):
    # The work folder exists only during the call: if the call held the GIL, this thread could
    # not look while it is there.
    done = threading.Event()
    converter = threading.Thread(target=lambda: (plainleaf.convert(big_book), done.set()))
    converter.start()
    seen = watch_for_work_folder(done)
    converter.join()
    assert seen and done.is_set()
