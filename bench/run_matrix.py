#!/usr/bin/env python3
"""Runs the benchmark matrix: the core and the peer proxies, each scenario repeated, and writes
the markdown table (median and range) with the core's ratios to each peer.

Everything listens on 127.0.0.1 ports below 32768; every load run is bounded in time.
Usage: bench/run.sh [--reps 3] [--seconds 5] [--only core-http,haproxy-tcp] [--out bench/RESULTS.md]
"""
import argparse
import base64
import concurrent.futures
import json
import os
import platform
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from loopback import is_free

TARGET_PORT = 20001
UPSTREAM_PORT = 20002
PEER_PORT = 20010
API_PORT = 20020
CORE_PROXY_PORT = 20030
AUTH_USER, AUTH_PASSWORD = "bench", "bench"
IDLE_SIZES = (2000, 9000)
HERE = os.path.dirname(os.path.abspath(__file__))


def raise_fd_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def wait_for_port(port, limit=15.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def wait_for_port_free(port, limit=15.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if is_free(port, "127.0.0.1"):
            return True
        time.sleep(0.1)
    return False


class Process:
    """A child process started for one span of the run; stopped by its own pid."""

    def __init__(self, argv, cwd=None, port=None):
        self.proc = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=raise_fd_limit)
        if port is not None and not wait_for_port(port):
            self.stop()
            raise RuntimeError("no listener on port %d from %s" % (port, argv[0]))

    def pids(self):
        return [self.proc.pid]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def render(template, workdir):
    with open(os.path.join(HERE, "peers", template)) as source:
        text = source.read()
    plain = "%s:%s" % (AUTH_USER, AUTH_PASSWORD)
    values = {"{PORT}": str(PEER_PORT), "{UPSTREAM_PORT}": str(UPSTREAM_PORT), "{DIR}": workdir,
              "{AUTH_PLAIN}": plain, "{AUTH_B64}": base64.b64encode(plain.encode()).decode()}
    for key, value in values.items():
        text = text.replace(key, value)
    path = os.path.join(workdir, template)
    with open(path, "w") as out:
        out.write(text)
    return path


def api(path, **params):
    url = "http://127.0.0.1:%d/%s" % (API_PORT, path)
    if params:
        url += "?" + urllib.parse.urlencode(params)
    with urllib.request.urlopen(url, timeout=60) as answer:
        return json.loads(answer.read())


class CoreProcess(Process):
    """qor-core in its own working directory, one proxy port pointed at the upstream stand-in."""

    def __init__(self, program, workdir):
        super().__init__([program, "demo", "demo-pass-2024", str(API_PORT)], cwd=workdir, port=API_PORT)
        config = {"name": "bench", "zone": "resi", "country": "us", "session_time": 10, "ip_type": 2,
                  "port": CORE_PROXY_PORT, "multiply": 1, "proxy_url": "127.0.0.1:%d" % UPSTREAM_PORT}
        answer = api("addProxy", config=json.dumps(config))
        if answer.get("code") != 1 or not wait_for_port(CORE_PROXY_PORT):
            self.stop()
            raise RuntimeError("core refused the bench proxy: %s" % answer)


def start_peer(name, build, workdir, core_before=None):
    bench = os.path.join(build, "bin", "qor-bench")
    upstream = "127.0.0.1:%d" % UPSTREAM_PORT
    if name == "core":
        return CoreProcess(os.path.join(build, "bin", "qor-core"), workdir)
    if name == "core-before":
        return CoreProcess(core_before, workdir)
    if name in ("haproxy-tcp", "haproxy-http"):
        return Process(["haproxy", "-db", "-f", render(name + ".cfg", workdir)], port=PEER_PORT)
    if name == "squid":
        os.chmod(workdir, 0o777)
        return Process(["squid", "-N", "-f", render("squid.conf", workdir)], port=PEER_PORT)
    if name == "tinyproxy":
        os.chmod(workdir, 0o777)
        return Process(["tinyproxy", "-d", "-c", render("tinyproxy.conf", workdir)], port=PEER_PORT)
    if name in BASELINE_RELAYS:
        return Process([bench, name, str(PEER_PORT), upstream], port=PEER_PORT)
    raise ValueError(name)


# label, process, client kind, port the client dials, scenarios
ROWS = [
    ("core-http", "QorManager core, HTTP CONNECT client", "core", "connect", CORE_PROXY_PORT, "all"),
    ("core-socks5", "QorManager core, SOCKS5 client", "core", "socks5", CORE_PROXY_PORT, "setup"),
    # Only with --core-before: another build of the core, to compare a change within one run.
    ("core-http-before", "QorManager core before the change, HTTP CONNECT client", "core-before", "connect",
     CORE_PROXY_PORT, "all"),
    ("haproxy-tcp", "haproxy, TCP mode", "haproxy-tcp", "connect-auth", PEER_PORT, "all"),
    ("haproxy-http", "haproxy, HTTP mode (CONNECT + auth header)", "haproxy-http", "connect", PEER_PORT, "all"),
    ("squid", "squid (cache_peer)", "squid", "connect", PEER_PORT, "all"),
    ("tinyproxy", "tinyproxy (upstream http)", "tinyproxy", "connect", PEER_PORT, "all"),
    ("relay-copy", "read/write relay, 2 KiB buffers", "relay-copy", "connect-auth", PEER_PORT, "all"),
    ("relay-splice", "splice() relay", "relay-splice", "connect-auth", PEER_PORT, "all"),
    ("relay-socks5", "minimal SOCKS5 first hop + read/write relay", "relay-socks5", "socks5", PEER_PORT, "setup"),
]

# Rows that also carry plain-HTTP requests over kept-alive client connections (no tunnel).
REQUEST_ROWS = ("core-http", "core-http-before", "haproxy-http")

# Built into qor-bench, so always runnable.
BASELINE_RELAYS = ("relay-copy", "relay-splice", "relay-socks5")


def core_row_for(key):
    """The core row a peer row is compared with: the one whose clients speak the same protocol."""
    kind = next(row[3] for row in ROWS if row[0] == key)
    return "core-socks5" if kind == "socks5" else "core-http"

METRICS = [  # key, column title, better
    ("setup_cpu_us", "proxy CPU µs per tunnel", "low"),
    ("tunnels_per_s", "tunnels/s", "high"),
    ("p50_ms", "p50 ms", "low"),
    ("p99_ms", "p99 ms", "low"),
    ("down1_256k_mib", "MiB/s ↓ 1 tunnel", "high"),
    ("down8_256k_mib", "MiB/s ↓ 8 tunnels", "high"),
    ("up1_256k_mib", "MiB/s ↑ 1 tunnel", "high"),
    ("up8_256k_mib", "MiB/s ↑ 8 tunnels", "high"),
    ("down1_256k_cpu", "proxy CPU s per GiB (↓ 1 tunnel)", "low"),
    ("request_cpu_us", "proxy CPU µs per plain-HTTP request", "low"),
    ("requests_per_s", "plain-HTTP requests/s (8 kept-alive connections)", "high"),
    ("rss2000", "RSS KiB per idle tunnel @2000", "low"),
    ("rss9000", "RSS KiB per idle tunnel @9000", "low"),
    ("pss9000", "PSS KiB per idle tunnel @9000", "low"),
]

# Bulk shapes: direction, tunnels at once, and the applications' read/write size at both ends.
# The large step's figures fill the main table's bulk columns; the small step makes many small
# segments and wake-ups.
LARGE_STEP, SMALL_STEP = 256 * 1024, 16 * 1024
BULK_SHAPES = [(direction, tunnels, step) for step in (LARGE_STEP, SMALL_STEP)
               for direction in ("download", "upload") for tunnels in (1, 8)]
# Rows whose bulk figures the shape tables show, and the row the core is held to.
SHAPE_ROWS = ("core-http", "core-http-before", "relay-splice", "haproxy-tcp")
SHAPE_GOAL_ROW, SHAPE_GOAL = "relay-splice", 1.3


def shape_key(shape):
    direction, tunnels, step = shape
    return "%s%d_%dk" % ("down" if direction == "download" else "up", tunnels, step // 1024)


def shape_title(shape):
    direction, tunnels, step = shape
    return "%s %d tunnel%s, %d KiB steps" % ("↓" if direction == "download" else "↑", tunnels,
                                             "" if tunnels == 1 else "s", step // 1024)


def load(build, scenario, port, kind, pids, seconds, **extra):
    argv = [os.path.join(build, "bin", "qor-bench"), "load", scenario, "--proxy", "127.0.0.1:%d" % port,
            "--target", "127.0.0.1:%d" % TARGET_PORT, "--client", kind, "--pids", ",".join(map(str, pids)),
            "--seconds", str(seconds)]
    for key, value in extra.items():
        argv += ["--" + key, str(value)]
    done = subprocess.run(argv, capture_output=True, text=True, timeout=seconds + 90, preexec_fn=raise_fd_limit)
    if done.returncode != 0:
        raise RuntimeError("load %s failed: %s" % (scenario, done.stderr.strip()))
    return json.loads(done.stdout.strip().splitlines()[-1])


def setup_beside_bulk(build, port, kind, pids, seconds):
    """Tunnel setup latency while 8 tunnels download flat out through the same first hop: what a
    browser opening pages meets during a large download. The bulk load starts first and ends last."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as pool:
        bulk = pool.submit(load, build, "download", port, kind, pids, seconds + 3, tunnels=8)
        time.sleep(1.5)
        setup = load(build, "setup", port, kind, pids, seconds, workers=4)
        bulk.result()
    return setup


def one_repetition(build, row, seconds, idle_sizes, log, core_before=None):
    key, label, peer, kind, port, which = row
    figures = {}
    with tempfile.TemporaryDirectory(prefix="qor-bench-") as workdir:
        process = start_peer(peer, build, workdir, core_before)
        try:
            setup = load(build, "setup", port, kind, process.pids(), seconds, workers=8)
            figures.update(setup_cpu_us=setup["proxy_cpu_us_per_tunnel"], tunnels_per_s=setup["tunnels_per_s"],
                           p50_ms=setup["p50_ms"], p99_ms=setup["p99_ms"])
            log("  setup: %s" % setup)
            if key in REQUEST_ROWS:
                requests = load(build, "requests", port, kind, process.pids(), seconds, workers=8)
                log("  requests: %s" % requests)
                if requests["failures"] == 0:
                    figures.update(request_cpu_us=requests["proxy_cpu_us_per_request"],
                                   requests_per_s=requests["requests_per_s"])
            if which == "all":
                for shape in BULK_SHAPES:
                    direction, tunnels, step = shape
                    if step != LARGE_STEP and key not in SHAPE_ROWS:
                        continue
                    bulk = load(build, direction, port, kind, process.pids(), seconds, tunnels=tunnels, step=step)
                    log("  %s x%d, %d KiB steps: %s" % (direction, tunnels, step // 1024, bulk))
                    figures[shape_key(shape) + "_mib"] = bulk["mib_per_s"]
                    figures[shape_key(shape) + "_cpu"] = bulk["proxy_cpu_s_per_gib"]
                if key in SHAPE_ROWS:
                    loaded = setup_beside_bulk(build, port, kind, process.pids(), seconds)
                    log("  setup beside 8 downloads: %s" % loaded)
                    figures.update(loaded_p50_ms=loaded["p50_ms"], loaded_p99_ms=loaded["p99_ms"],
                                   loaded_tunnels_per_s=loaded["tunnels_per_s"])
        finally:
            process.stop()
    if which != "all":
        return figures
    for size in idle_sizes:  # a fresh process each, so that no earlier run's memory is reused
        with tempfile.TemporaryDirectory(prefix="qor-bench-") as workdir:
            wait_for_port_free(port)
            process = start_peer(peer, build, workdir, core_before)
            try:
                idle = load(build, "idle", port, kind, process.pids(), 60, tunnels=size, workers=32)
                log("  idle %d: %s" % (size, idle))
                if idle["tunnels"] >= size:
                    figures["rss%d" % size] = idle["rss_kib_per_tunnel"]
                    if size == 9000:
                        figures["pss9000"] = idle["pss_kib_per_tunnel"]
            finally:
                process.stop()
    return figures


def control_api_figures(build, log, reps):
    """Time to add one 1000-port proxy, and to list 1000 proxies (median of 20 lists)."""
    adds, lists = [], []
    for _ in range(reps):
        with tempfile.TemporaryDirectory(prefix="qor-bench-") as workdir:
            process = Process([os.path.join(build, "bin", "qor-core"), "demo", "demo-pass-2024", str(API_PORT)],
                              cwd=workdir, port=API_PORT)
            try:
                config = {"name": "wide", "zone": "resi", "port": 22000, "multiply": 1000,
                          "proxy_url": "127.0.0.1:%d" % UPSTREAM_PORT}
                began = time.perf_counter()
                answer = api("addProxy", config=json.dumps(config))
                adds.append((time.perf_counter() - began) * 1000)
                if answer.get("code") != 1:
                    raise RuntimeError("addProxy: %s" % answer)
                api("deleteProxy", index="[1]")
                # The whole list in one manualChange would not fit a request line: add them one by one.
                for i in range(1000):
                    config = {"name": "p%d" % i, "zone": "resi", "country": "us", "session_time": 10, "ip_type": 2,
                              "port": 24000 + i, "multiply": 1, "proxy_url": "127.0.0.1:%d" % UPSTREAM_PORT}
                    answer = api("addProxy", config=json.dumps(config))
                    if answer.get("code") != 1:
                        raise RuntimeError("addProxy %d: %s" % (i, answer))
                for _ in range(20):
                    began = time.perf_counter()
                    listed = api("getProxyList")
                    lists.append((time.perf_counter() - began) * 1000)
                if len(listed["data"]["contact"]["proxies"]) != 1000:
                    raise RuntimeError("getProxyList did not list 1000 proxies")
            finally:
                process.stop()
    log("  add 1000-port proxy ms: %s; list 1000 proxies ms: median %.2f" % (adds, statistics.median(lists)))
    return {"add_ms": adds, "list_ms": lists}


def cell(values):
    if not values:
        return "n/a"
    middle = statistics.median(values)
    digits = 0 if middle >= 100 else 1 if middle >= 10 else 2
    fmt = "%%.%df" % digits
    return (fmt + " (" + fmt + "–" + fmt + ")") % (middle, min(values), max(values))


def ratio_rows(results, labels):
    lines = ["| core ÷ peer | " + " | ".join(labels[k] for k in results if not k.startswith("core")) + " |",
             "|---|" + "---|" * sum(1 for k in results if not k.startswith("core"))]
    for metric, title, _ in METRICS:
        row = []
        for key, figures in results.items():
            if key.startswith("core"):
                continue
            core = results.get(core_row_for(key), {}).get(metric)
            peer = figures.get(metric)
            row.append("%.2f" % (statistics.median(core) / statistics.median(peer))
                       if core and peer and statistics.median(peer) else "n/a")
        if any(value != "n/a" for value in row):
            lines.append("| %s | %s |" % (title, " | ".join(row)))
    return lines


def shape_tables(results, labels):
    """Per bulk shape: each shape row's figures, then the core's ratio to each other shape row."""
    keys = [key for key in SHAPE_ROWS if key in results]
    lines = []
    for suffix, title in (("_cpu", "proxy CPU s per GiB"), ("_mib", "MiB/s")):
        lines += ["", "### " + title, "", "| first hop | " + " | ".join(shape_title(s) for s in BULK_SHAPES) + " |",
                  "|---|" + "---|" * len(BULK_SHAPES)]
        for key in keys:
            lines.append("| %s | %s |" % (labels[key], " | ".join(
                cell(results[key].get(shape_key(s) + suffix, [])) for s in BULK_SHAPES)))
        for core in (k for k in keys if k.startswith("core")):
            for peer in (k for k in keys if not k.startswith("core")):
                row = []
                for shape in BULK_SHAPES:
                    a = results[core].get(shape_key(shape) + suffix)
                    b = results[peer].get(shape_key(shape) + suffix)
                    row.append("%.2f" % (statistics.median(a) / statistics.median(b))
                               if a and b and statistics.median(b) else "n/a")
                lines.append("| %s ÷ %s | %s |" % (labels[core], labels[peer], " | ".join(row)))
    loaded = (("loaded_p50_ms", "p50 ms"), ("loaded_p99_ms", "p99 ms"), ("loaded_tunnels_per_s", "tunnels/s"))
    lines += ["", "### Tunnel setup while 8 tunnels download through the same first hop", "",
              "| first hop | " + " | ".join(title for _, title in loaded) + " |", "|---|" + "---|" * len(loaded)]
    for key in keys:
        lines.append("| %s | %s |" % (labels[key], " | ".join(cell(results[key].get(m, [])) for m, _ in loaded)))
    return lines


def goal_lines(results, api_figures):
    def med(key, metric):
        values = results.get(key, {}).get(metric)
        return statistics.median(values) if values else None

    def ratio(a, b):
        return a / b if a is not None and b else None

    lines = []
    def goal(text, value, limit, higher):
        if value is None:
            lines.append("- %s: not measured" % text)
            return
        met = value >= limit if higher else value <= limit
        lines.append("- %s: %.2f (goal %s %.2f) — %s" % (text, value, "≥" if higher else "≤", limit,
                                                         "met" if met else "NOT met"))
    goal("CPU per tunnel, HTTP CONNECT, core ÷ haproxy HTTP mode",
         ratio(med("core-http", "setup_cpu_us"), med("haproxy-http", "setup_cpu_us")), 0.8, False)
    goal("CPU per tunnel, SOCKS5, core ÷ haproxy HTTP mode",
         ratio(med("core-socks5", "setup_cpu_us"), med("haproxy-http", "setup_cpu_us")), 0.8, False)
    floor = ratio(med("relay-socks5", "setup_cpu_us"), med("haproxy-http", "setup_cpu_us"))
    overhead = ratio(med("core-socks5", "setup_cpu_us"), med("relay-socks5", "setup_cpu_us"))
    if floor is not None and overhead is not None:
        lines.append("  - for scale: the minimal SOCKS5 first hop ÷ haproxy HTTP mode: %.2f; core SOCKS5 ÷ minimal "
                     "SOCKS5 first hop: %.2f" % (floor, overhead))
    goal("CPU per plain-HTTP request on kept-alive connections, core ÷ haproxy HTTP mode",
         ratio(med("core-http", "request_cpu_us"), med("haproxy-http", "request_cpu_us")), 1.0, False)
    goal("MiB/s 1 tunnel, core ÷ haproxy TCP mode",
         ratio(med("core-http", "down1_256k_mib"), med("haproxy-tcp", "down1_256k_mib")), 1.1, True)
    goal("MiB/s 8 tunnels, core ÷ haproxy TCP mode",
         ratio(med("core-http", "down8_256k_mib"), med("haproxy-tcp", "down8_256k_mib")), 1.1, True)
    for shape in BULK_SHAPES:
        metric = shape_key(shape) + "_cpu"
        goal("CPU per GiB, core ÷ splice relay, " + shape_title(shape),
             ratio(med("core-http", metric), med(SHAPE_GOAL_ROW, metric)), SHAPE_GOAL, False)
    for size in IDLE_SIZES:
        goal("RSS per idle tunnel @%d, core ÷ haproxy TCP mode" % size,
             ratio(med("core-http", "rss%d" % size), med("haproxy-tcp", "rss%d" % size)), 1.0, False)
    if api_figures:
        lines.append("- Control API: add a 1000-port proxy %s ms; list 1000 proxies %s ms (goal < 20 ms) — %s" % (
            cell(api_figures["add_ms"]), cell(api_figures["list_ms"]),
            "met" if statistics.median(api_figures["list_ms"]) < 20 else "NOT met"))
    return lines


def machine_notes(started, finished, load_before, load_after, reps, seconds):
    cpu = ""
    try:
        with open("/proc/cpuinfo") as info:
            cpu = next(line.split(":", 1)[1].strip() for line in info if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    versions = []
    for tool, flag in (("haproxy", "-v"), ("squid", "-v"), ("tinyproxy", "-v")):
        if shutil.which(tool):
            out = subprocess.run([tool, flag], capture_output=True, text=True).stdout.splitlines()
            versions.append(out[0].strip() if out else tool)
    return ["- Machine: %s, %d cores, %s, kernel %s" % (cpu, os.cpu_count(), platform.system(), platform.release()),
            "- Peers: " + "; ".join(versions),
            "- Run: %s – %s UTC, %d repetitions of %s s per row, taken row after row in turn; load average before %s, after %s" % (
                started, finished, reps, seconds, load_before, load_after),
            "- Chain: client (127.0.0.2–251) → first hop → HTTP CONNECT upstream stand-in (splice) → target; "
            "100-octet request and answer per tunnel; bulk ↓ is target → client, ↑ client → target. "
            "Plain-HTTP requests: GET with an absolute URI on kept-alive client connections, answered by the "
            "upstream stand-in itself with 100 octets.",
            "- Cells: median (min–max) over the repetitions. CPU figures are the proxy process's user + system "
            "time from /proc (10 ms ticks); RSS/PSS are growth per tunnel held open, in a fresh process."]


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build-bench"))
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--only", default="", help="comma-separated row keys")
    parser.add_argument("--out", default=os.path.join(HERE, "RESULTS.md"))
    parser.add_argument("--idle", default=",".join(map(str, IDLE_SIZES)), help="idle tunnel counts")
    parser.add_argument("--no-api", action="store_true")
    parser.add_argument("--core-before", default="", help="another qor-core program, run as its own row")
    args = parser.parse_args()
    idle_sizes = [int(size) for size in args.idle.split(",") if size]
    build = os.path.abspath(args.build)
    raise_fd_limit()
    log = lambda text: print(text, flush=True)
    rows = [row for row in ROWS if (not args.only or row[0] in args.only.split(","))
            and (row[2] != "core-before" or args.core_before)]
    started = time.strftime("%Y-%m-%d %H:%M", time.gmtime())
    load_before = load_average()

    # A stray listener on one of these would answer in place of the process under test.
    busy = [port for port in (TARGET_PORT, UPSTREAM_PORT, PEER_PORT, API_PORT, CORE_PROXY_PORT)
            if not wait_for_port_free(port, limit=5)]
    if busy:
        sys.exit("ports in use by other processes: %s; stop them first" % ", ".join(map(str, busy)))

    bench = os.path.join(build, "bin", "qor-bench")
    servers = [Process([bench, "target", str(TARGET_PORT)], port=TARGET_PORT),
               Process([bench, "upstream", str(UPSTREAM_PORT)], port=UPSTREAM_PORT)]
    results, labels = {}, {}
    api_figures = None
    try:
        runnable = []
        for row in rows:
            key, label = row[0], row[1]
            labels[key] = label
            if row[2] not in ("core", "core-before") and row[2] not in BASELINE_RELAYS and not shutil.which(row[2].split("-")[0]):
                log("%s: not installed (bench/setup-peers.sh), skipped" % label)
                continue
            results[key] = {}
            runnable.append(row)
        # Repetitions go round the rows, so that a machine that drifts during the run (load from
        # elsewhere, warming caches) weighs on every row alike and the ratios stay fair.
        for rep in range(args.reps):
            for row in runnable:
                key, label = row[0], row[1]
                log("%s, repetition %d" % (label, rep + 1))
                try:
                    figures = one_repetition(build, row, args.seconds, idle_sizes, log, args.core_before)
                except (RuntimeError, subprocess.TimeoutExpired, json.JSONDecodeError) as failure:
                    log("  failed: %s" % failure)
                    continue
                for metric, value in figures.items():
                    results[key].setdefault(metric, []).append(value)
        if not args.no_api and any(row[2] == "core" for row in rows):
            log("control API")
            try:
                api_figures = control_api_figures(build, log, args.reps)
            except (RuntimeError, OSError) as failure:
                log("  failed: %s" % failure)
    finally:
        for server in servers:
            server.stop()

    finished = time.strftime("%H:%M", time.gmtime())
    lines = ["# Benchmark results", "",
             "Latest run of `bench/run.sh` (see bench/README.md). Compare figures within one run only.", "",
             "## Machine", ""] + machine_notes(started, finished, load_before, load_average(), args.reps, args.seconds)
    lines += ["", "## Figures", "", "| first hop | " + " | ".join(m[1] for m in METRICS) + " |",
              "|---|" + "---|" * len(METRICS)]
    for key, figures in results.items():
        lines.append("| %s | %s |" % (labels[key], " | ".join(cell(figures.get(m[0], [])) for m in METRICS)))
    lines += ["", "## Core ÷ peer (medians)", ""] + ratio_rows(results, labels)
    lines += ["", "## Bulk shapes", "",
              "Each shape moves octets for the run's seconds through tunnels opened before the clock starts; "
              "the step is the size of every read and write of the applications at both ends (client and "
              "target)."] + shape_tables(results, labels)
    lines += ["", "## Goals", ""] + goal_lines(results, api_figures)
    with open(args.out, "w") as out:
        out.write("\n".join(lines) + "\n")
    log("wrote " + args.out)


if __name__ == "__main__":
    sys.exit(main())
