#!/usr/bin/env python3
"""The desktop program's own weight: RSS and idle CPU of QorManager (the App and the core it hosts),
signed in with no proxies and then with PROXIES proxies of PORTS ports each and the table on screen.

Starts Xvfb, provider-sim and QorManager (from BIN_DIR) with a fresh home directory, signs in as a
user does (a click in the sign-in dialog's first field, the demo account typed with xdotool), waits
until the core answers, then measures. The proxies are added through the control API, as a script
would, timing each request.

    python3 bench/app_footprint.py build-release/bin --proxies 10 --ports 1000

Needs Xvfb and xdotool (Debian: xvfb, xdotool).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

TICKS = os.sysconf("SC_CLK_TCK")


def wait_for(condition, seconds, what):
    until = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > until:
            sys.exit("timed out waiting for " + what)
        time.sleep(0.2)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def idle_cpu_percent(pid, seconds):
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def free_display():
    for number in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    sys.exit("no free X display number")


class Api:
    def __init__(self, home):
        prefs = json.load(open(os.path.join(home, ".config/QorManager/preferences.json")))
        self.port = int(prefs["apiPort"])
        self.secret = open(os.path.join(home, ".local/share/QorManager/api_secret")).read().strip()

    def get(self, path, **query):
        query["token"] = self.secret
        url = f"http://127.0.0.1:{self.port}{path}?{urllib.parse.urlencode(query)}"
        with urllib.request.urlopen(url, timeout=30) as answer:
            body = json.load(answer)
        if body.get("code") != 1:
            sys.exit(f"{path} failed: {body}")
        return body["data"]


def sign_in(env, account):
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^QorManager$"], env=env,
                            capture_output=True, text=True, timeout=30).stdout.split()[0]
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                              capture_output=True, text=True).stdout
    g = dict(line.split("=") for line in geometry.split())
    # The sign-in dialog is centred on the window; its first field lies just below the middle.
    x = int(g["X"]) + int(g["WIDTH"]) // 2
    y = int(g["Y"]) + int(g["HEIGHT"]) // 2 + 15
    xdo = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True)
    xdo("mousemove", str(x), str(y), "click", "1")
    time.sleep(0.3)
    xdo("type", "--delay", "20", account[0])
    xdo("key", "Tab")
    xdo("type", "--delay", "20", account[1])
    xdo("key", "Return")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("bin_dir")
    parser.add_argument("--proxies", type=int, default=10)
    parser.add_argument("--ports", type=int, default=1000)
    parser.add_argument("--settle", type=float, default=15, help="seconds before each reading")
    parser.add_argument("--cpu-seconds", type=float, default=60, help="idle CPU is read over this span")
    parser.add_argument("--opengl", action="store_true", help="draw with OpenGL (the program's default is software)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (apt-get install xvfb xdotool)")

    bin_dir = os.path.abspath(args.bin_dir)
    scratch = tempfile.mkdtemp(prefix="qor-footprint-")
    home = os.path.join(scratch, "home")
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    display = free_display()
    children = []
    try:
        children.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        sim = subprocess.Popen([os.path.join(bin_dir, "provider-sim"), "--account-port", "0", "--web-port", "0",
                                "--upstream-port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        children.append(sim)
        endpoints = json.loads(sim.stdout.readline())
        accounts = json.load(open(os.path.join(bin_dir, "provider-sim-data/accounts.json")))
        accounts = accounts["accounts"] if isinstance(accounts, dict) else accounts
        account = (accounts[0]["username"], accounts[0]["password"])
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"),
                   QOR_ACCOUNT_API_URL=endpoints["account_service"], QOR_WEB_API_URL=endpoints["web_api"])
        for name in ("QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        if args.opengl:
            env["QSG_RHI_BACKEND"] = "opengl"
        wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"), 10, "Xvfb")
        app = subprocess.Popen([os.path.join(bin_dir, "QorManager")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(app)
        sign_in(env, account)
        prefs = os.path.join(home, ".config/QorManager/preferences.json")
        wait_for(lambda: os.path.exists(prefs) and "LoginModel" in open(prefs).read(), 30, "the sign-in")
        api = wait_for(lambda: try_api(home), 30, "the control API")

        time.sleep(args.settle)
        rows = [("signed in, no proxies", rss_kib(app.pid), idle_cpu_percent(app.pid, args.cpu_seconds))]

        upstream = endpoints["upstream"]["http"][0]
        add_ms = []
        for i in range(args.proxies):
            config = {"name": f"bulk {i}", "zone": "qor", "country": "", "state": "", "city": "", "asn": "",
                      "session_time": 10, "ip_type": 1, "port": 0, "multiply": args.ports, "proxy_url": upstream}
            start = time.monotonic()
            api.get("/addProxy", config=json.dumps(config))
            add_ms.append(1000 * (time.monotonic() - start))
        time.sleep(args.settle)
        label = f"{args.proxies} x {args.ports} ports, table on screen"
        rows.append((label, rss_kib(app.pid), idle_cpu_percent(app.pid, args.cpu_seconds)))

        indexes = [proxy["index"] for proxy in api.get("/getProxyDetailList")["contact"]["proxies"]]
        start = time.monotonic()
        api.get("/deleteProxy", index=json.dumps(indexes))
        delete_ms = 1000 * (time.monotonic() - start)

        renderer = "OpenGL (Mesa llvmpipe under Xvfb)" if args.opengl else "software"
        print(f"QorManager ({bin_dir}), {renderer} renderer, Xvfb {display}, settle {args.settle:.0f} s, "
              f"CPU over {args.cpu_seconds:.0f} s")
        print("| state | RSS MiB | idle CPU % of a core |")
        print("|---|---|---|")
        for label, rss, cpu in rows:
            print(f"| {label} | {rss / 1024:.1f} | {cpu:.2f} |")
        add_ms.sort()
        print(f"\n/addProxy of {args.ports} ports: median {add_ms[len(add_ms) // 2]:.0f} ms "
              f"(min {add_ms[0]:.0f}, max {add_ms[-1]:.0f}); /deleteProxy of all {len(indexes)}: {delete_ms:.0f} ms")
    finally:
        for child in reversed(children):
            child.terminate()
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
        shutil.rmtree(scratch, ignore_errors=True)


def try_api(home):
    try:
        api = Api(home)
        api.get("/getProxyDetailList")
        return api
    except (OSError, KeyError, ValueError):
        return None


if __name__ == "__main__":
    main()
