#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/: a few valid messages
each. The ClientHellos come from `openssl s_client` talking to a listener on loopback."""

import json
import pathlib
import socket
import subprocess
import urllib.parse

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def client_hello(server_name, *options):
    """The first TLS record that openssl s_client sends."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(20)
        port = listener.getsockname()[1]
        names = ["-servername", server_name] if server_name else ["-noservername"]
        client = subprocess.Popen(
            ["openssl", "s_client", "-connect", f"127.0.0.1:{port}", *names, *options],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            connection, _ = listener.accept()
            with connection:
                connection.settimeout(20)
                record = read_exactly(connection, 5)
                record += read_exactly(connection, int.from_bytes(record[3:5], "big"))
        finally:
            client.wait(timeout=20)
    return record


def read_exactly(connection, size):
    data = b""
    while len(data) < size:
        chunk = connection.recv(size - len(data))
        if not chunk:
            raise EOFError("ClientHello cut short")
        data += chunk
    return data


def sized(message):
    return bytes([len(message)]) + message


def socks_server_seeds():
    """Greeting, credentials and request, each of the first two after its length octet."""
    connect_v4 = bytes.fromhex("05010001 0a000001 0050")
    connect_name = bytes.fromhex("05010003 0b") + b"example.com" + bytes.fromhex("01bb")
    connect_v6 = bytes.fromhex("05010004") + bytes(15) + b"\x01" + bytes.fromhex("0050")
    credentials = b"\x01\x04user\x08password"
    return {
        "no_auth_ipv4": sized(bytes.fromhex("050100")) + sized(b"") + connect_v4,
        "user_pass_name": sized(bytes.fromhex("05020002")) + sized(credentials) + connect_name,
        "user_pass_ipv6": sized(bytes.fromhex("050102")) + sized(credentials) + connect_v6,
        "bind": sized(bytes.fromhex("050100")) + sized(b"") + bytes.fromhex("05020001 0a000001 0050"),
    }


def socks_client_seeds():
    """An upstream proxy's answers in the order the client reads them."""
    return {
        "no_auth_ipv4": bytes.fromhex("0500 05000001 7f000001 0438"),
        "user_pass_name": bytes.fromhex("0502 0100 05000003 04") + b"abcd" + bytes.fromhex("0050"),
        "ipv6": bytes.fromhex("0500 05000004") + bytes(16) + bytes.fromhex("0050"),
        "refused": bytes.fromhex("0500 05050001 00000000 0000"),
    }


def http_request_seeds(hello):
    return {
        "connect": b"CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n",
        "absolute": b"GET http://user:pw@example.com:8080/a?b=c HTTP/1.1\r\nAccept: */*\r\n\r\n",
        "origin_host": b"get /index.html HTTP/1.1\r\nHOST: example.com:81\r\n\r\n",
        "ipv6": b"CONNECT [2001:db8::1] HTTP/1.1\n\n",
        "client_hello": hello,
    }


def body_framing_seeds():
    """Mode octet (1: response, 2: to HEAD), the head after its length octet, then the octets after it."""
    return {
        "request_chunked": b"\x00" + sized(b"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
        + b"4;a=b\r\nwiki\r\n0\r\nT: x\r\n\r\nGET /",
        "request_length": b"\x00" + sized(b"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n") + b"helloGET",
        "response_chunked": b"\x01" + sized(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        + b"1a\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n",
        "response_close": b"\x01" + sized(b"HTTP/1.0 200 OK\r\n\r\n") + b"until close",
        "response_head": b"\x03" + sized(b"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n"),
    }


def read_sizes(*sizes):
    """The connect-answer target's read sizes: a count octet, then each size less one in two octets."""
    return bytes([len(sizes)]) + b"".join((size - 1).to_bytes(2, "big") for size in sizes)


def connect_answer_seeds():
    """An upstream proxy's answers to CONNECT, each after the sizes of the reads that bring it."""
    established = b"HTTP/1.1 200 Connection established\r\n\r\n"
    refused = (b"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"proxy\"\r\n"
               b"Content-Type: text/plain; charset=utf-8\r\nContent-Length: 13\r\n\r\nbad password\n")
    long_head = b"HTTP/1.1 200 OK\r\nX-Padding: " + b"p" * 8150 + b"\r\n\r\n"
    return {
        "established_one_read": read_sizes(1024) + established,
        "established_octet_by_octet": read_sizes() + established,
        "tunnel_octets_in_the_same_read": read_sizes(1024) + established + bytes.fromhex("160301") + b"hello",
        "empty_line_across_reads": read_sizes(37, 3) + b"HTTP/1.0 200 OK\r\nProxy-Agent: sim\r\n\r\nSSH-2.0-x\r\n",
        "refused": read_sizes(100, 1024) + refused,
        "head_near_the_limit": read_sizes(1000, 1024) + long_head + b"after",
    }


def query(route, **parameters):
    return (route + "?" + urllib.parse.urlencode(parameters)).encode()


def api_params_seeds():
    """Request targets of the control API as scripts send them, the JSON alone, and proxy.json."""
    new_proxy = {"name": "office", "zone": "resi", "country": "us", "session_time": 10, "ip_type": 2,
                 "port": 0, "multiply": 5, "proxy_url": "127.0.0.1:14950"}
    changed = dict(new_proxy, index=1, name="office-de", country="de", session_time=30, port=10000)
    proxies = {"contact": {"proxies": [
        {"index": 1, "name": "a", "zone": "resi", "port": 20000, "multiply": 3, "proxy_url": "127.0.0.1:14950"},
        {"index": 2, "name": "b", "zone": "resi", "country": "us", "session_time": 10, "port": 20010,
         "multiply": 2, "proxy_url": "127.0.0.1:14950"}]}}
    stored = {"proxy_url": "127.0.0.1:4950", "proxy_service_type": "http", "proxy_name": "TcpProxy",
              "contact": {"proxies": [dict(changed, session=3, username="", password="", proxy_server_region="",
                                           open_ports=["10000", "10001", "10002", "10003", "10004"])]},
              "allowed_clients": ["203.0.113.0/24"]}
    compact = {"separators": (",", ":")}
    return {
        "add_proxy": query("/addProxy", config=json.dumps(new_proxy, **compact)),
        "change_proxy": query("/changeProxy", config=json.dumps(changed, **compact)),
        "manual_change": query("/manualChange", config=json.dumps(proxies, **compact)),
        "manual_change_empty": query("/manualChange", config='{"contact":{"proxies":[]}}'),
        "delete_proxy": b"/deleteProxy?index=%5B1%2C2%5D&token=0123abcd",
        "delete_proxy_raw": b"/deleteProxy?index=[1,-2,+3]",
        "port_list": b"/getPortList?index=-1",
        "config_json": json.dumps(changed).encode(),
        "proxy_json": json.dumps(stored, **compact).encode(),
        "mixed_case_keys": b'{"Index":7,"PORT":10000,"Multiply":1,"proxy_URL":"h:1","open_ports":null}',
    }


def main():
    hellos = {
        "tls13": client_hello("sni.example.test"),
        "tls12": client_hello("sni.example.test", "-tls1_2"),
        "no_name": client_hello(""),
    }
    corpora = {
        "fuzz_socks_server": socks_server_seeds(),
        "fuzz_socks_client": socks_client_seeds(),
        "fuzz_http_request": http_request_seeds(hellos["tls13"]),
        "fuzz_sni": hellos,
        "fuzz_body_framing": body_framing_seeds(),
        "fuzz_connect_answer": connect_answer_seeds(),
        "fuzz_api_params": api_params_seeds(),
    }
    for target, seeds in corpora.items():
        directory = CORPUS / target
        directory.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (directory / name).write_bytes(data)


if __name__ == "__main__":
    main()
