"""Loopback port checks shared by the benchmark scripts."""
import socket
import sys
import time


def is_free(port, host="0.0.0.0"):
    """Whether `port` can be bound on `host`, as a listener with SO_REUSEADDR (as the core's) would."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind((host, port))
            return True
        except OSError:
            return False


def accepts(port):
    """Whether something accepts TCP connections on 127.0.0.1:port."""
    with socket.socket() as probe:
        probe.settimeout(1)
        return probe.connect_ex(("127.0.0.1", port)) == 0


def wait_for(condition, seconds, what):
    """Polls `condition` until it holds; ends the script naming `what` after `seconds`."""
    until = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > until:
            sys.exit("timed out waiting for " + what)
        time.sleep(0.01)
