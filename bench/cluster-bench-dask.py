"""The Dask route of bench/cluster-bench.sh: seconds per round of plainleaf.dask.convert_library
over LIBRARY on a LocalCluster of two worker processes started before the clock runs.

usage: cluster-bench-dask.py LIBRARY ROUNDS OUT-DIR
"""
import pathlib
import shutil
import sys
import time
import warnings

from distributed import Client, LocalCluster

import plainleaf.dask


def main():
    library, rounds, out = pathlib.Path(sys.argv[1]), int(sys.argv[2]), pathlib.Path(sys.argv[3])
    books = sorted(library.rglob("*.epub"))
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        client.wait_for_workers(2, timeout=60)
        for _ in range(rounds):
            shutil.rmtree(out, ignore_errors=True)
            start = time.monotonic()
            results = plainleaf.dask.convert_library(books, str(out), client)
            seconds = time.monotonic() - start
            failed = [r["book"] for r in results if r["outcome"] != "converted"]
            if failed:
                sys.exit(f"not converted: {failed}")
            print(f"{seconds:.3f}", flush=True)


if __name__ == "__main__":  # the worker processes are spawned and import this file again
    warnings.simplefilter("ignore")
    main()
