#!/usr/bin/python3
"""The Python module on the corpus: several rounds, medians, ratios. A measurement, not a test.

    PYTHONPATH=build/python /usr/bin/python3 bench/python-bench.py [--rounds N] [--cli build/plainleaf-cli]

1. Books per second through a ThreadPoolExecutor of 2 against 1 thread, in one interpreter: the
   pool of N converts the corpus N times over, so that each thread has a corpus' worth of work
   and no thread waits alone for the last big book. Each round times both pools in turn; the
   ratio is the median of the rounds' ratios. Each conversion has one chapter thread
   (threads=1), since the processors are the pool's; the same with the module's default of one
   chapter thread per processor (threads=0) is printed beside it.
2. plainleaf.convert against plainleaf-cli per book, process start excluded: the command line's
   wall time for the book (to a file) less the median wall time of `plainleaf-cli --version`
   (which starts and ends the same process without converting). convert_file, which writes the
   command line's bytes, is timed alongside.
3. The usual Python recipe (ebooklib's read_epub, then BeautifulSoup(...).get_text() of every
   document item, in manifest order) against plainleaf.convert: time, characters, the books
   whose text differs in length from ours by more than 5%, and the books on which it raises.
   Both texts are counted without plainleaf's two blocks and with LF line ends.
"""

import argparse
import concurrent.futures
import logging
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time
import warnings

import plainleaf

HERE = pathlib.Path(__file__).resolve().parent


def median_time(call, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def pool_rate(books, workers, threads):
    """Books per second through a pool of workers that converts the books workers times over."""
    jobs = books * workers
    def run():
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            list(pool.map(lambda book: plainleaf.convert(book, threads=threads), jobs))
    return len(jobs) / median_time(run, 1)


def pool_rates(books, threads, rounds):
    """The medians of the rates of a pool of 1 and of 2, and of the rounds' ratios. Each round
    measures both in turn, so that a load that drifts between rounds moves both sides alike."""
    ones, twos = [], []
    for _ in range(rounds):
        ones.append(pool_rate(books, 1, threads))
        twos.append(pool_rate(books, 2, threads))
    ratios = [two / one for one, two in zip(ones, twos)]
    return statistics.median(ones), statistics.median(twos), statistics.median(ratios)


def recipe_text(book):
    import ebooklib
    from ebooklib import epub
    from bs4 import BeautifulSoup
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        read = epub.read_epub(str(book))
        return "".join(BeautifulSoup(item.get_content(), "html.parser").get_text()
                       for item in read.get_items_of_type(ebooklib.ITEM_DOCUMENT))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--corpus", default=str(HERE.parent.parent / "shared" / "corpus"))
    parser.add_argument("--cli", default=str(HERE.parent / "build" / "plainleaf-cli"))
    args = parser.parse_args()
    books = sorted(pathlib.Path(args.corpus).glob("*.epub"))
    if not books:
        sys.exit(f"no books in {args.corpus}")
    warnings.simplefilter("ignore", plainleaf.ChaptersLostWarning)
    rounds = args.rounds
    print(f"plainleaf {plainleaf.__version__}, {len(books)} books, {rounds} rounds, medians; "
          f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.1f} (a shared machine: figures wander)")

    for book in books:  # warm the page cache
        plainleaf.convert(book)

    print("\n1. thread pool")
    for threads, label in ((1, "threads=1, the target's measure"), (0, "threads=0, the default")):
        one, two, ratio = pool_rates(books, threads, rounds)
        target = " (target >= 1.8x)" if threads == 1 else ""
        print(f"   {label:32} 1 thread {one:6.1f} books/s, 2 threads {two:6.1f} books/s: "
              f"{ratio:.2f}x{target}")

    with tempfile.TemporaryDirectory() as scratch:
        target = pathlib.Path(scratch) / "out.txt"
        start_up = median_time(lambda: subprocess.run([args.cli, "--version"], capture_output=True, check=True),
                               rounds * 4)
        print(f"\n2. per book against {args.cli} (its start-up, {start_up * 1000:.1f} ms, taken off)")
        print(f"   {'book':44} {'cli ms':>8} {'convert':>8} {'ratio':>6} {'to file':>8} {'ratio':>6}")
        convert_ratios, file_ratios = [], []
        for book in books:
            cli = median_time(lambda: subprocess.run([args.cli, "--quiet", str(book), str(target)], check=True),
                              rounds) - start_up
            module = median_time(lambda: plainleaf.convert(book), rounds)
            to_file = median_time(lambda: plainleaf.convert_file(book, target), rounds)
            convert_ratios.append(module / cli)
            file_ratios.append(to_file / cli)
            print(f"   {book.name[:44]:44} {cli * 1000:8.1f} {module * 1000:8.1f} {module / cli:6.2f} "
                  f"{to_file * 1000:8.1f} {to_file / cli:6.2f}")
        print(f"   median time over the command line's: convert {statistics.median(convert_ratios):.2f}, "
              f"convert_file {statistics.median(file_ratios):.2f} (target: within 5%, <= 1.05)")

    print("\n3. the usual recipe (ebooklib + BeautifulSoup get_text) against plainleaf.convert")
    # BeautifulSoup logs each document it decodes with replacement characters; the lengths below
    # tell that story once.
    logging.getLogger("bs4.dammit").setLevel(logging.ERROR)
    recipe_time = our_time = 0.0
    recipe_chars = our_chars = both = 0
    raised, differ = [], []
    for book in books:
        try:
            theirs = recipe_text(book)
        except Exception as error:  # the recipe's failures are what is counted here
            raised.append(f"{book.name} ({type(error).__name__}: {str(error)[:60]})")
            continue
        ours = plainleaf.convert(book, book_info=False, newline="\n")
        recipe_time += median_time(lambda: recipe_text(book), rounds)
        our_time += median_time(lambda: plainleaf.convert(book, book_info=False, newline="\n"), rounds)
        both += 1
        recipe_chars += len(theirs)
        our_chars += len(ours)
        if abs(len(theirs) - len(ours)) > 0.05 * len(ours):
            differ.append(f"{book.name} ({len(theirs)} against {len(ours)})")
    print(f"   time on the {both} books both convert: recipe {recipe_time:.2f} s, plainleaf {our_time:.2f} s: "
          f"plainleaf {recipe_time / our_time:.1f}x as fast")
    print(f"   characters on those books: recipe {recipe_chars}, plainleaf {our_chars}")
    print(f"   books whose lengths differ by more than 5%: {len(differ)} of {both}")
    for line in differ:
        print(f"     {line}")
    print(f"   books on which the recipe raises: {len(raised)} of {len(books)}")
    for line in raised:
        print(f"     {line}")
    print(f"\nload at the end {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
