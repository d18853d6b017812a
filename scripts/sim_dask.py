#!/usr/bin/python3
"""Plays a `glimmerdale sim` run in parts on a Dask cluster and puts the parts together.

    scripts/sim_dask.py [--scheduler HOST:PORT] [--parts N] [--workers N] [--game PATH]
                        [--json] [--out FILE] [--chart FILE]  SIM-OPTIONS...

SIM-OPTIONS are those of `glimmerdale sim` (--level N or --all, --runs, --seed, --policy,
--content, ...). Each part is one task: `glimmerdale sim SIM-OPTIONS --shard I/N --json`
(one worker process each, unless SIM-OPTIONS give --jobs); the parts' JSON reports are
then merged by `glimmerdale sim merge`, which writes the report (text, or JSON with
--json) exactly as one `glimmerdale sim` run with the same options would.

Without --scheduler a local cluster is started on 127.0.0.1 with one single-threaded
worker per core (--workers to change it). With --scheduler the tasks go to that cluster;
its workers must find the game and the content at the same paths as this machine (an
installed game, or a shared folder).
"""

import argparse
import logging
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def play_part(game, sim_args, index, count):
    """One task: plays part index of count and returns its JSON report."""
    cmd = [game, "sim", *sim_args, "--shard", f"{index}/{count}", "--json"]
    done = subprocess.run(cmd, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"part {index}/{count} ({' '.join(cmd)}) exited with {done.returncode}: "
                           f"{done.stderr.strip()}")
    return done.stdout


def absolute_paths(args):
    """--content DIR given here as a relative path would mean another folder on a worker."""
    out = list(args)
    for i, a in enumerate(out):
        if a == "--content" and i + 1 < len(out):
            out[i + 1] = os.path.abspath(out[i + 1])
        elif a.startswith("--content="):
            out[i] = "--content=" + os.path.abspath(a.split("=", 1)[1])
    return out


def main(argv):
    p = argparse.ArgumentParser(description="Play a glimmerdale sim run in parts on a Dask cluster.",
                                epilog="Other options go to `glimmerdale sim`.")
    p.add_argument("--scheduler", help="address of a running Dask scheduler (default: a local cluster)")
    p.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                   help="workers of the local cluster (default: one a core)")
    p.add_argument("--parts", type=int, help="parts to play (default: one a worker thread of the cluster)")
    p.add_argument("--game", default=os.path.join(HERE, "..", "build", "glimmerdale"),
                   help="the glimmerdale program (default: build/glimmerdale)")
    p.add_argument("--json", action="store_true", help="write the report as JSON")
    p.add_argument("--out", help="write the report to this file")
    p.add_argument("--chart", help="write the win-rate chart (SVG) to this file")
    opts, sim_args = p.parse_known_args(argv)
    if opts.parts is not None and opts.parts < 1:
        p.error("--parts must be at least 1")
    game = os.path.abspath(opts.game)
    sim_args = absolute_paths(sim_args)
    if not any(a == "--jobs" or a.startswith("--jobs=") for a in sim_args):
        sim_args += ["--jobs", "1"]  # the cluster's workers are the parallelism

    try:
        from dask.distributed import Client, LocalCluster
    except ImportError:
        print("sim_dask: Dask is not installed (Debian: apt-get install python3-distributed)", file=sys.stderr)
        return 2

    cluster = None
    if opts.scheduler:
        client = Client(opts.scheduler)
    else:
        cluster = LocalCluster(n_workers=max(1, opts.workers), threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None, silence_logs=logging.ERROR)
        client = Client(cluster)
    try:
        parts = opts.parts or max(1, sum(client.nthreads().values()))
        futures = [client.submit(play_part, game, sim_args, i, parts, pure=False) for i in range(1, parts + 1)]
        reports = client.gather(futures)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    with tempfile.TemporaryDirectory(prefix="gd-sim-parts-") as tmp:
        files = []
        for i, text in enumerate(reports, start=1):
            path = os.path.join(tmp, f"part{i}.json")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            files.append(path)
        cmd = [game, "sim", "merge", *files]
        if opts.json:
            cmd.append("--json")
        if opts.out:
            cmd += ["--out", opts.out]
        if opts.chart:
            cmd += ["--chart", opts.chart]
        return subprocess.run(cmd, check=False).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
