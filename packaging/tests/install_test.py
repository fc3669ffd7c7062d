#!/usr/bin/env python3
"""Installs the build into a temporary prefix and runs what was installed, then builds the .deb.

usage: install_test.py BUILD_DIR SOURCE_DIR

- the installed tree has the programs, the App library beside them in lib/, the menu entry (valid
  for desktop-file-validate) and the icon at each size, and no simulator;
- with the build and source trees hidden (a private mount namespace with empty directories over
  them), the installed qor-core serves its control API, and the installed QorManager shows its
  window under Xvfb with the window class the menu entry names;
- the service unit passes systemd-analyze verify, and its security exposure is at most 2.5;
- cpack builds the .deb, whose files and declared dependencies are checked.
"""

import json
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

BUILD, SOURCE = (os.path.realpath(p) for p in sys.argv[1:3])
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
DESKTOP = "share/applications/qormanager.desktop"
PACKAGE_NEEDS = ("libqt6quick6", "libqt6gui6", "qml6-module-qtquick-controls",
                 "qml6-module-qtquick-templates", "libqt6svg6", "fonts-noto-cjk", "libc6",
                 "libqt6keychain1", "libsecret-1-0")
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


def free_ports(count):
    """Ports below the core's automatic allocation (from 10000, which other tests fill with
    thousands of ports) and the kernel's ephemeral range, so that neither takes them."""
    found = []
    for port in random.sample(range(2000, 9000), 7000):
        with socket.socket() as s:
            try:
                s.bind(("0.0.0.0", port))
            except OSError:
                continue
        found.append(port)
        if len(found) == count:
            break
    return found


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def desktop_entry(path):
    with open(path) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def check_layout(prefix):
    for path in ("bin/QorManager", "bin/qor-core", "lib/qormanager/libqorapp.so", DESKTOP,
                 "share/icons/hicolor/scalable/apps/qormanager.svg"):
        check(os.path.exists(os.path.join(prefix, path)), "installed " + path)
    for size in ICON_SIZES:
        icon = f"{prefix}/share/icons/hicolor/{size}x{size}/apps/qormanager.png"
        check(os.path.exists(icon) and png_size(icon) == (size, size), f"icon {size}x{size}")
    installed = [os.path.join(d, f) for d, _, files in os.walk(prefix) for f in files]
    check(not any("provider-sim" in p for p in installed), "no simulator installed")
    runpath = run("readelf", "-d", f"{prefix}/bin/QorManager")
    check("[$ORIGIN/../lib/qormanager]" in runpath, "QorManager finds its library by a relative run path")
    validate = subprocess.run(["desktop-file-validate", f"{prefix}/{DESKTOP}"],
                              capture_output=True, text=True)
    check(validate.returncode == 0 and not validate.stdout.strip(),
          "desktop-file-validate: " + (validate.stdout.strip() or "clean"))
    entry = desktop_entry(f"{prefix}/{DESKTOP}")
    check(entry.get("Exec") == f"{prefix}/bin/QorManager", "the menu entry runs the installed program")
    check(entry.get("Categories") == "Network;", "the menu entry is in Network")
    return entry


SERVICE = "lib/systemd/system/qor-core.service"
SECURITY_BOUND = 2.5  # systemd-analyze's exposure level: up to 2.5 is "OK"


def unit_settings(path):
    with open(path) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f
                    if "=" in line and not line.startswith("#"))


def check_service(prefix):
    unit = os.path.join(prefix, SERVICE)
    if not check(os.path.exists(unit), "installed " + SERVICE):
        return
    check(unit_settings(unit)["ExecStart"].startswith(f"{prefix}/bin/qor-core --user "),
          "the service runs the installed qor-core with the options form")
    verify = subprocess.run(["systemd-analyze", "verify", unit], capture_output=True, text=True)
    check(verify.returncode == 0 and not (verify.stdout + verify.stderr).strip(),
          "systemd-analyze verify: " + ((verify.stdout + verify.stderr).strip() or "clean"))
    security = subprocess.run(["systemd-analyze", "security", "--offline=yes", unit],
                              capture_output=True, text=True)
    overall = [l for l in security.stdout.splitlines() if "Overall exposure level" in l]
    print("\n".join(overall), flush=True)
    level = float(overall[0].split(":")[1].split()[0]) if overall else 10.0
    check(level <= SECURITY_BOUND, f"systemd-analyze security: exposure {level} <= {SECURITY_BOUND}")


def start_simulator(work):
    output = open(f"{work}/sim.out", "w+")
    sim = subprocess.Popen([f"{BUILD}/bin/provider-sim", "--account-port", "0", "--web-port", "0",
                            "--upstream-port", "0"], stdout=output, stderr=subprocess.DEVNULL)
    for _ in range(100):
        output.seek(0)
        line = output.readline()
        if line.strip():
            return sim, json.loads(line)
        time.sleep(0.1)
    sim.kill()
    raise RuntimeError("provider-sim did not report its endpoints")


# Runs inside a private mount namespace where the build and source trees are empty directories.
HIDDEN_RUN = r"""
set -eu
mount -t tmpfs none "$QOR_SOURCE"
[ -d "$QOR_BUILD" ] && mount -t tmpfs none "$QOR_BUILD" || true
[ -z "$(ls -A "$QOR_SOURCE")" ] || { echo "the source tree is still visible"; exit 1; }
ldd "$QOR_PREFIX/bin/QorManager" | grep -E "libqorapp|not found"

cd "$QOR_WORK/core"
# A free port can be taken again before the core binds it (busy test runs): then the next one.
answer=""
for port in $QOR_API_PORTS; do
  "$QOR_PREFIX/bin/qor-core" demo demo-pass-2024 "$port" >core.log 2>&1 &
  core=$!
  for _ in $(seq 1 100); do
    answer="$(curl -s "http://127.0.0.1:$port/getProxyList" || true)"
    [ -n "$answer" ] && break
    kill -0 "$core" 2>/dev/null || break
    sleep 0.1
  done
  kill "$core" 2>/dev/null || true
  status=0
  wait "$core" || status=$?
  [ -n "$answer" ] || { echo "qor-core on port $port did not answer (exit status $status):"; cat core.log; }
  [ -n "$answer" ] && break
done
echo "core: $answer"

cd "$QOR_WORK/home"
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  QT_QPA_PLATFORM=xcb "$QOR_PREFIX/bin/QorManager" >"$QOR_WORK/app.log" 2>&1 &
  app=$!
  for _ in $(seq 1 150); do
    found="$(xwininfo -root -tree 2>/dev/null | grep -F "\"QorManager\")" || true)"
    [ -n "$found" ] && break
    sleep 0.2
  done
  kill "$app" 2>/dev/null || { echo "QorManager had ended:"; cat "$QOR_WORK/app.log"; }
  wait "$app" || true
  echo "window: $found"'
"""


def check_installed_programs_run(prefix, work, entry):
    sim, endpoints = start_simulator(work)
    try:
        for d in ("core", "home"):
            os.makedirs(f"{work}/{d}")
        env = dict(os.environ, QOR_SOURCE=SOURCE, QOR_BUILD=BUILD, QOR_PREFIX=prefix,
                   QOR_WORK=work, QOR_API_PORTS=" ".join(str(p) for p in free_ports(3)), HOME=f"{work}/home",
                   XDG_DATA_HOME=f"{work}/home/data", XDG_CONFIG_HOME=f"{work}/home/config",
                   XDG_RUNTIME_DIR=f"{work}/home/run",
                   QOR_ACCOUNT_API_URL=endpoints["account_service"],
                   QOR_WEB_API_URL=endpoints["web_api"])
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        unshare = ["unshare", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        result = subprocess.run(unshare + ["sh", "-c", HIDDEN_RUN], env=env, capture_output=True,
                                text=True, timeout=120)
        print(result.stdout + result.stderr, flush=True)
        lines = result.stdout.splitlines()
        check(result.returncode == 0, "the installed programs ran with the trees hidden")
        check(any(l.startswith("core: ") and '"code":1' in l for l in lines),
              "the installed qor-core answers on its control API")
        loaded = [os.path.realpath(l.split("=>")[1].split("(")[0].strip())
                  for l in lines if "libqorapp.so =>" in l]
        check(loaded == [f"{prefix}/lib/qormanager/libqorapp.so"],
              "the App library is loaded from the prefix: " + " ".join(loaded))
        wm_class = entry.get("StartupWMClass", "?")
        check(any(l.startswith("window: ") and f'("{wm_class}" "{wm_class}")'.lower()
                  in l.lower() for l in lines),
              "the installed QorManager shows its window, of the class the menu entry names")
    finally:
        sim.kill()
        sim.wait()


def check_package(work):
    out = f"{work}/package"
    run("cpack", "-G", "DEB", "--config", f"{BUILD}/CPackConfig.cmake", "-B", out)
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if not check(len(debs) == 1, "cpack built one .deb"):
        return
    deb = f"{out}/{debs[0]}"
    files = run("dpkg-deb", "-c", deb)
    for path in ("./usr/bin/QorManager", "./usr/bin/qor-core", "./usr/lib/qormanager/libqorapp.so",
                 "./usr/share/applications/qormanager.desktop",
                 "./usr/share/icons/hicolor/48x48/apps/qormanager.png", "./usr/" + SERVICE):
        check(path in files, "the package holds " + path)
    check("provider-sim" not in files, "the package holds no simulator")
    depends = run("dpkg-deb", "-f", deb, "Depends")
    print("Depends: " + depends.strip())
    declared = {d.strip().split(" ")[0] for d in depends.replace("|", ",").split(",")}
    for package in PACKAGE_NEEDS:
        check(package in declared, "the package depends on " + package)
    unpacked = f"{work}/unpacked"
    run("dpkg-deb", "-x", deb, unpacked)
    entry = desktop_entry(f"{unpacked}/usr/{DESKTOP}")
    check(entry.get("Exec") == "/usr/bin/QorManager", "the packaged menu entry runs /usr/bin/QorManager")
    check(unit_settings(f"{unpacked}/usr/{SERVICE}")["ExecStart"].startswith("/usr/bin/qor-core --user "),
          "the packaged service runs /usr/bin/qor-core")


def main():
    work = tempfile.mkdtemp(prefix="qor-install-")
    try:
        prefix = f"{work}/prefix"
        run("cmake", "--install", BUILD, "--prefix", prefix)
        entry = check_layout(prefix)
        check_service(prefix)
        check_installed_programs_run(prefix, work, entry)
        check_package(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
