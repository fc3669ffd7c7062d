from __future__ import print_function

print("Runs on Python 2 and 3 with the six module: pip install six")

from six.moves.urllib.request import ProxyHandler, build_opener  # noqa: E402

proxy = "http://127.0.0.1:12023"
# An https address only goes through the proxy named for "https".
opener = build_opener(ProxyHandler({"http": proxy, "https": proxy}))
print(opener.open("https://ipinfo.io/json").read().decode("utf-8"))
