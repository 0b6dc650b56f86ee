"""A library of books converted on a Dask cluster, one task per book:

    from distributed import Client
    import plainleaf.dask
    results = plainleaf.dask.convert_library(paths, "texts", Client("scheduler:8786"))
    failed = [r for r in results if r["outcome"] != "converted"]

The targets are those of `plainleaf-cli -o OUT_DIR` over the books' common folder (or `base`):
each book's path below it, ".epub" replaced by ".txt", " (2)" and so on for a name already
taken. Each target is written whole or not at all (plainleaf.convert_file), so a worker that dies
mid-book leaves no half-written text, and Dask runs its task again on another worker.
"""

import os
import time

import distributed

import plainleaf

__all__ = ["convert_library", "plan_targets"]


def plan_targets(paths, out_dir, base=None):
    """[(book, target)] for the books: sorted by absolute path, each book once, targets as
    plainleaf-cli -o out_dir gives them (relative to base, by default the books' common folder)."""
    books = sorted({os.path.abspath(os.fspath(p)) for p in paths})
    if not books:
        return []
    base = os.path.abspath(base) if base is not None else os.path.commonpath([os.path.dirname(b) for b in books])
    taken, planned = set(), []
    for book in books:
        relative = os.path.relpath(book, base)
        if relative.startswith(os.pardir + os.sep):
            raise ValueError(f"{book} is not below {base}")
        stem = relative[:-5] if relative.lower().endswith(".epub") else relative
        target, n = os.path.join(out_dir, stem + ".txt"), 2
        while os.path.normcase(target) in taken:
            target, n = os.path.join(out_dir, f"{stem} ({n}).txt"), n + 1
        taken.add(os.path.normcase(target))
        planned.append((book, target))
    return planned


def _convert(book, target, options):
    start = time.monotonic()
    result = {"book": book, "target": target, "outcome": "converted", "cause": "", "bytes": None,
              "worker": distributed.get_worker().address}
    try:
        os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
        result["bytes"] = plainleaf.convert_file(book, target, **options)
    except (plainleaf.Error, OSError) as error:
        result.update(outcome="failed", cause=str(error))
    result["seconds"] = time.monotonic() - start
    return result


def convert_library(paths, out_dir, client, *, base=None, **options):
    """Converts every book of paths into out_dir on the workers of client (a distributed.Client),
    one task per book; the options are those of plainleaf.convert_file. Returns one dict per book,
    in the order of plan_targets: book, target, outcome ("converted" or "failed"), cause, bytes,
    seconds, worker (the address of the worker that converted it). A book whose workers kept dying
    under it fails with the scheduler's words as its cause; the other books are converted."""
    planned = plan_targets(paths, out_dir, base)
    futures = [client.submit(_convert, book, target, options, key=f"plainleaf-{i}-{os.path.basename(book)}",
                             pure=False) for i, (book, target) in enumerate(planned)]
    results = []
    for (book, target), future in zip(planned, futures):
        try:
            results.append(future.result())
        except Exception as error:  # the task itself catches the book's errors: this is the cluster's
            results.append({"book": book, "target": target, "outcome": "failed", "cause": repr(error),
                            "bytes": None, "seconds": None, "worker": None})
    return results
