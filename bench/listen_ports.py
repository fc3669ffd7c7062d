#!/usr/bin/env python3
"""What a listening port costs: the core's and haproxy's memory per port, and the control API's
times for many ports, on loopback.

For each core given (--core, and --core-before for another build in the same run):
  - RSS of a fresh core with no proxy, then with 1000 and with 10,000 ports (1000-port proxies
    added through /addProxy): KiB per port from the growth;
  - /addProxy and /deleteProxy of one 1000-port proxy beside the others (median of the adds and
    deletes), /getProxyStats with and without per-port figures;
  - /manualChange to a list of PROXIES proxies of 1000 ports, and start-up of a core whose stored
    list holds them until the last port accepts; PROXIES grows up to what the open-file limit
    holds, and 50 proxies (50,000 ports) is projected from the slope.
haproxy (TCP mode) runs with 1, 1000 and 10,000 `bind` lines on 127.0.0.1, a fresh process each.

    python3 bench/listen_ports.py --core build-release/bin/qor-core \
        --core-before /tmp/main-release/bin/qor-core --out /tmp/listen.md
"""
import argparse
import fcntl
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from loopback import accepts, is_free, wait_for

PORTS_EACH = 1000
# Proxy ports come from here on, below the kernel's ephemeral range; the core's API tests take
# their automatic ranges here too, so the run holds their lock.
PORT_SEARCH_START = 10000
AUTO_PORTS_LOCK = "/tmp/qor-api-test-auto-ports.lock"
ACCOUNT = ("demo", "demo-pass-2024")


def free_port(start=21000, stop=32000):
    for port in range(start, stop):
        if is_free(port):
            return port
    sys.exit("no free port for the API")


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def settled_rss_kib(pid):
    """RSS once it stops moving (the core's threads finish what an answer started)."""
    last = rss_kib(pid)
    for _ in range(20):
        time.sleep(0.1)
        now = rss_kib(pid)
        if now == last:
            break
        last = now
    return last


class Core:
    """A fresh qor-core in a temporary directory, driven through its control API."""

    def __init__(self, binary, stored=None):
        self.work = tempfile.mkdtemp(prefix="listen-ports-")
        if stored is not None:
            os.makedirs(os.path.join(self.work, "config", ACCOUNT[0]))
            with open(os.path.join(self.work, "config", ACCOUNT[0], "proxy.json"), "w") as out:
                json.dump({"proxy_url": "127.0.0.1:4950", "proxy_service_type": "http", "proxy_name": "TcpProxy",
                           "contact": {"proxies": stored}}, out)
        self.api = free_port()
        self.log = open(os.path.join(self.work, "core.out"), "w+")
        self.started = time.monotonic()
        self.process = subprocess.Popen([binary, ACCOUNT[0], ACCOUNT[1], str(self.api)], cwd=self.work,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(lambda: accepts(self.api), 30, "the control API")

    def get(self, path, **params):
        """The parsed envelope, and the wall time of the request in ms."""
        url = "http://127.0.0.1:%d%s" % (self.api, path)
        if params:
            url += "?" + urllib.parse.urlencode(params)
        began = time.monotonic()
        with urllib.request.urlopen(url, timeout=120) as answer:
            body = answer.read()
        took = (time.monotonic() - began) * 1000
        envelope = json.loads(body)
        return envelope, took, len(body)

    def add(self, index, base):
        item = {"name": "p%d" % index, "zone": "resi", "port": base + (index - 1) * PORTS_EACH, "multiply": PORTS_EACH,
                "proxy_url": "127.0.0.1:4950"}
        envelope, took, _ = self.get("/addProxy", config=json.dumps(item))
        if envelope["code"] != 1:
            sys.exit("addProxy failed: %s" % envelope["msg"])
        return took

    def delete(self, index):
        envelope, took, _ = self.get("/deleteProxy", index="[%d]" % index)
        if envelope["code"] != 1:
            sys.exit("deleteProxy failed: %s" % envelope["msg"])
        return took

    def rss(self):
        return settled_rss_kib(self.process.pid)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)


def proxy_list(count, base):
    return [{"index": i + 1, "name": "p%d" % (i + 1), "zone": "resi", "port": base + i * PORTS_EACH,
             "multiply": PORTS_EACH, "proxy_url": "127.0.0.1:4950"} for i in range(count)]


def free_run(count):
    """The first port of `count` consecutive free ones from PORT_SEARCH_START on."""
    base = PORT_SEARCH_START
    while base + count <= 32768:
        busy = next((port for port in range(base, base + count) if not is_free(port)), None)
        if busy is None:
            return base
        base = busy + 1
    sys.exit("no run of %d free ports below 32768" % count)


def measure_memory_and_api(binary, counts, base):
    core = Core(binary)
    try:
        figures = {"rss0": core.rss()}
        adds, index = [], 0
        for count in counts:
            while index * PORTS_EACH < count:
                index += 1
                adds.append(core.add(index, base))
            figures["rss%d" % count] = core.rss()
        # One more 1000-port proxy added and deleted beside the others, five times.
        deletes = []
        for _ in range(5):
            adds.append(core.add(index + 1, base))
            deletes.append(core.delete(index + 1))
        figures["add_ms"] = statistics.median(adds)
        figures["delete_ms"] = statistics.median(deletes)
        stats = [core.get("/getProxyStats") for _ in range(5)]
        figures["stats_ms"] = statistics.median(took for _, took, _ in stats)
        figures["stats_bytes"] = stats[-1][2]
        ports = [core.get("/getProxyStats", ports="1") for _ in range(3)]
        figures["stats_ports_ms"] = statistics.median(took for _, took, _ in ports)
        figures["stats_ports_bytes"] = ports[-1][2]
        return figures
    finally:
        core.stop()


def measure_manual_change(binary, proxies, base):
    core = Core(binary)
    try:
        config = {"contact": {"proxies": proxy_list(proxies, base)}}
        envelope, took, _ = core.get("/manualChange", config=json.dumps(config))
        if envelope["code"] != 1:
            sys.exit("manualChange failed: %s" % envelope["msg"])
        last = base + proxies * PORTS_EACH - 1
        if not accepts(last):
            sys.exit("manualChange answered before port %d opened" % last)
        return took
    finally:
        core.stop()


def measure_start(binary, proxies, base):
    core = Core(binary, stored=proxy_list(proxies, base))
    try:
        last = base + proxies * PORTS_EACH - 1
        wait_for(lambda: accepts(last), 120, "the last stored port")
        return (time.monotonic() - core.started) * 1000
    finally:
        core.stop()


def haproxy_rss(ports, work, base):
    """RSS of haproxy holding `ports` listening ports (TCP mode, loopback), freshly started."""
    config = os.path.join(work, "haproxy-%d.cfg" % ports)
    with open(config, "w") as out:
        out.write("global\n  maxconn 1000\n  ulimit-n %d\n\n" % (ports + 4000))
        out.write("defaults\n  mode tcp\n  timeout connect 5s\n  timeout client 30s\n  timeout server 30s\n\n")
        out.write("frontend many\n")
        for port in range(base, base + ports):
            out.write("  bind 127.0.0.1:%d\n" % port)
        out.write("  default_backend none\n\nbackend none\n  server upstream 127.0.0.1:9 \n")
    process = subprocess.Popen(["haproxy", "-db", "-f", config], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        wait_for(lambda: accepts(base + ports - 1) or process.poll() is not None, 60, "haproxy")
        if process.poll() is not None:
            sys.exit("haproxy ended: %s" % process.stderr.read())
        return settled_rss_kib(process.pid)
    finally:
        process.terminate()
        process.wait(timeout=30)
        wait_for(lambda: is_free(base + ports - 1), 30, "haproxy's ports to close")


def per_port(rss, base, ports):
    return (rss - base) / ports


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--core", required=True, help="qor-core to measure")
    parser.add_argument("--core-before", help="another qor-core build, measured in the same run")
    parser.add_argument("--counts", default="1000,10000")
    parser.add_argument("--manual", default="5,10,15", help="proxies of 1000 ports for manualChange and start-up")
    parser.add_argument("--out", help="also write the tables here (Markdown)")
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    counts = [int(c) for c in args.counts.split(",")]
    manual = [int(c) for c in args.manual.split(",")]
    lock = open(AUTO_PORTS_LOCK, "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    base = free_run(max(counts + [m * PORTS_EACH for m in manual]) + PORTS_EACH)

    cores = [("core (this tree)", os.path.abspath(args.core))]
    if args.core_before:
        cores.append(("core before", os.path.abspath(args.core_before)))
    lines = ["open-file limit: soft %d, hard %d; ports from %d" % (resource.getrlimit(resource.RLIMIT_NOFILE) + (base,)), ""]

    memory = [(name, measure_memory_and_api(binary, counts, base)) for name, binary in cores]
    with tempfile.TemporaryDirectory() as work:
        haproxy = {1: haproxy_rss(1, work, base)}
        for count in counts:
            haproxy[count] = haproxy_rss(count, work, base)

    header = "| process | RSS MiB, no port | " + " | ".join("RSS MiB @%d | KiB per port @%d" % (c, c) for c in counts) + " |"
    lines += [header, "|" + "---|" * (2 + 2 * len(counts))]
    for name, figures in memory:
        cells = ["%.1f" % (figures["rss0"] / 1024)]
        for count in counts:
            cells += ["%.1f" % (figures["rss%d" % count] / 1024), "%.2f" % per_port(figures["rss%d" % count], figures["rss0"], count)]
        lines.append("| %s | %s |" % (name, " | ".join(cells)))
    cells = ["%.1f (1 port)" % (haproxy[1] / 1024)]
    for count in counts:
        cells += ["%.1f" % (haproxy[count] / 1024), "%.2f" % per_port(haproxy[count], haproxy[1], count - 1)]
    lines.append("| haproxy %s, TCP mode | %s |" % (haproxy_version(), " | ".join(cells)))
    lines.append("")

    lines += ["| process | add 1000-port proxy ms | delete 1000-port proxy ms | getProxyStats ms (bytes) | getProxyStats?ports=1 ms (bytes) |",
              "|---|---|---|---|---|"]
    for name, f in memory:
        lines.append("| %s | %.1f | %.1f | %.1f (%d) | %.1f (%d) |" % (
            name, f["add_ms"], f["delete_ms"], f["stats_ms"], f["stats_bytes"], f["stats_ports_ms"], f["stats_ports_bytes"]))
    lines.append("")

    lines += ["| process | " + " | ".join("manualChange %d×1000 ms | start-up %d×1000 ms" % (m, m) for m in manual)
              + " | manualChange 50×1000 ms (projected) | start-up 50×1000 ms (projected) |",
              "|" + "---|" * (3 + 2 * len(manual))]
    for name, binary in cores:
        changes = [measure_manual_change(binary, m, base) for m in manual]
        starts = [measure_start(binary, m, base) for m in manual]
        cells = []
        for change, start in zip(changes, starts):
            cells += ["%.0f" % change, "%.0f" % start]
        cells += ["%.0f" % project(manual, changes, 50), "%.0f" % project(manual, starts, 50)]
        lines.append("| %s | %s |" % (name, " | ".join(cells)))
    print("\n".join(lines))
    if args.out:
        with open(args.out, "w") as out:
            out.write("\n".join(lines) + "\n")


def project(xs, ys, x):
    """Least-squares line through the points, read at x."""
    mx, my = statistics.mean(xs), statistics.mean(ys)
    slope = sum((a - mx) * (b - my) for a, b in zip(xs, ys)) / sum((a - mx) ** 2 for a in xs)
    return my + slope * (x - mx)


def haproxy_version():
    out = subprocess.run(["haproxy", "-v"], capture_output=True, text=True).stdout
    return out.split()[2] if out else "?"


if __name__ == "__main__":
    main()
