#!/usr/bin/env python3
"""Tunnel setup CPU, and with --requests plain-HTTP request CPU, of two qor-core builds taken in
turn: a quicker check of those figures than the whole matrix. Uses bench/run_matrix.py's target,
upstream stand-in and load generator.

    python3 bench/setup_cpu_ab.py --build build-bench --core-before /path/to/old/bin/qor-core --rounds 8 --requests
"""
import argparse
import os
import statistics
import tempfile

import run_matrix as matrix


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-bench", help="holds bin/qor-core and bin/qor-bench")
    parser.add_argument("--core-before", required=True)
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--requests", action="store_true",
                        help="also kept-alive plain-HTTP requests (8 connections) in each round")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    cores = {"after": os.path.join(build, "bin", "qor-core"), "before": os.path.abspath(args.core_before)}
    matrix.raise_fd_limit()
    bench = os.path.join(build, "bin", "qor-bench")
    servers = [matrix.Process([bench, "target", str(matrix.TARGET_PORT)], port=matrix.TARGET_PORT),
               matrix.Process([bench, "upstream", str(matrix.UPSTREAM_PORT)], port=matrix.UPSTREAM_PORT)]
    figures = {name: [] for name in cores}
    request_figures = {name: [] for name in cores}
    try:
        for _ in range(args.rounds):
            for name, program in cores.items():
                with tempfile.TemporaryDirectory() as work:
                    core = matrix.CoreProcess(program, work)
                    try:
                        setup = matrix.load(build, "setup", matrix.CORE_PROXY_PORT, "connect", core.pids(),
                                            args.seconds, workers=8)
                        figures[name].append(setup["proxy_cpu_us_per_tunnel"])
                        if args.requests:
                            requests = matrix.load(build, "requests", matrix.CORE_PROXY_PORT, "connect", core.pids(),
                                                   args.seconds, workers=8)
                            request_figures[name].append(requests["proxy_cpu_us_per_request"])
                    finally:
                        core.stop()
                        matrix.wait_for_port_free(matrix.CORE_PROXY_PORT)
                        matrix.wait_for_port_free(matrix.API_PORT)
    finally:
        for server in servers:
            server.stop()
    for name, values in figures.items():
        print("%s: proxy CPU µs per tunnel median %.0f (%.0f–%.0f), rounds %s"
              % (name, statistics.median(values), min(values), max(values), [round(v) for v in values]))
    for name, values in request_figures.items():
        if values:
            print("%s: proxy CPU µs per plain-HTTP request median %.1f (%.1f–%.1f), rounds %s"
                  % (name, statistics.median(values), min(values), max(values), [round(v, 1) for v in values]))


if __name__ == "__main__":
    main()
