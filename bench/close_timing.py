#!/usr/bin/env python3
"""How long the core's Close takes with many ports and live tunnels, on loopback.

Starts provider-sim and qor-core (from BIN_DIR) with PROXIES proxies of PORTS ports each, opens
TUNNELS CONNECT tunnels to the simulator's echo host through them, then sends SIGTERM (which
calls Close) and reports how long stopping took (the core's own "proxies stopped in" log line),
how long until the process was gone, and whether every tunnel ended and every port refuses.

    python3 bench/close_timing.py build-release/bin --proxies 10 --ports 1000 --tunnels 3000
"""
import argparse
import json
import os
import resource
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

from loopback import accepts, is_free, wait_for


def free_run(count, start=10000, stop=32000):
    for base in range(start, stop - count, 97):
        if all(is_free(port) for port in range(base, base + count)):
            return base
    sys.exit("no run of %d free ports" % count)


def open_tunnels(ports, count):
    tunnels = []
    for i in range(count):
        conn = socket.create_connection(("127.0.0.1", ports[i % len(ports)]), timeout=10)
        conn.sendall(b"CONNECT ip.sim:80 HTTP/1.1\r\nHost: ip.sim:80\r\n\r\n")
        tunnels.append(conn)
    for conn in tunnels:
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = conn.recv(4096)
            if not chunk:
                sys.exit("a tunnel ended before its answer")
            answer += chunk
        if b" 200 " not in answer.split(b"\r\n", 1)[0]:
            sys.exit("a tunnel was refused: %r" % answer[:80])
    return tunnels


def all_ended(tunnels, seconds):
    """How many of the tunnels have not ended (end of stream or reset) within `seconds`."""
    poller = select.poll()
    pending = {conn.fileno(): conn for conn in tunnels}
    for fd in pending:
        poller.register(fd, select.POLLIN)
    until = time.monotonic() + seconds
    while pending and time.monotonic() < until:
        for fd, _ in poller.poll(max(0, int((until - time.monotonic()) * 1000))):
            try:
                ended = pending[fd].recv(1) == b""
            except OSError:
                ended = True
            if ended:
                poller.unregister(fd)
                del pending[fd]
    return len(pending)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--proxies", type=int, default=10)
    parser.add_argument("--ports", type=int, default=1000)
    parser.add_argument("--tunnels", type=int, default=3000)
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    bin_dir = os.path.abspath(args.bin_dir)

    with tempfile.TemporaryDirectory() as work:
        sim = subprocess.Popen([os.path.join(bin_dir, "provider-sim"), "--account-port", "0", "--web-port", "0",
                                "--upstream-port", "0"], stdout=subprocess.PIPE, text=True)
        try:
            endpoints = json.loads(sim.stdout.readline())
            upstream = endpoints["upstream"]["http"][0]
            total = args.proxies * args.ports
            base = free_run(total + 1)
            api = base + total
            proxies = [{"index": i + 1, "name": "p%d" % (i + 1), "zone": "resi", "session_time": 10, "ip_type": 2,
                        "port": base + i * args.ports, "multiply": args.ports} for i in range(args.proxies)]
            os.makedirs(os.path.join(work, "config", "demo"))
            with open(os.path.join(work, "config", "demo", "proxy.json"), "w") as out:
                json.dump({"proxy_url": upstream, "proxy_service_type": "http", "proxy_name": "TcpProxy",
                           "contact": {"proxies": proxies}}, out)
            log = open(os.path.join(work, "core.out"), "w+")
            core = subprocess.Popen([os.path.join(bin_dir, "qor-core"), "demo", "demo-pass-2024", str(api)],
                                    cwd=work, stdout=log, stderr=subprocess.STDOUT)
            wait_for(lambda: accepts(base + total - 1), 120, "the last port to open")
            ports = [base + i for i in range(total)]
            tunnels = open_tunnels(ports, args.tunnels)

            sent = time.monotonic()
            core.send_signal(signal.SIGTERM)
            core.wait(timeout=60)
            gone = time.monotonic() - sent
            left = all_ended(tunnels, 5)
            still_open = sum(1 for port in ports[:: max(1, total // 200)] if accepts(port))
            log.seek(0)
            stopped = [line for line in log if "proxies stopped in" in line]
            print("ports %d, live tunnels %d" % (total, args.tunnels))
            print("core: %s" % (stopped[-1].strip() if stopped else "no 'proxies stopped' line"))
            print("SIGTERM to exit: %.0f ms; tunnels not ended: %d; sampled ports still accepting: %d"
                  % (gone * 1000, left, still_open))
        finally:
            sim.terminate()
            sim.wait(timeout=10)


if __name__ == "__main__":
    main()
