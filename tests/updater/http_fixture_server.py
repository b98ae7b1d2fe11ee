#!/usr/bin/env python3
"""HTTP/1.1 server for the updater's tests, on 127.0.0.1.

Usage: http_fixture_server.py ROOT [PORT]
Prints "LISTENING <port>" once it accepts connections, then "GET <path>" for
every request. Paths under /files/ serve ROOT's files; next to a file NAME,
a file NAME.cut makes the server send half of NAME under its full length and
close, NAME.stall sends that half and then nothing, NAME.nolength sends NAME without a length and closes, NAME.chunked
sends it in chunks. Other paths are canned behaviours (see ROUTES).
"""
import os
import socket
import sys
import threading
import time
import urllib.parse

ROOT = sys.argv[1]


def pattern(n, seed=1):
    return bytes(((i * 31 + seed * 7) ^ (i >> 8)) & 0xFF for i in range(n))


def head(status, headers):
    lines = ["HTTP/1.1 " + status] + headers + ["", ""]
    return "\r\n".join(lines).encode()


def hold(conn):
    """Keeps the connection open without sending, until the client closes."""
    conn.settimeout(30)
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


def chunked(data, size=1000, ext=False):
    out = b""
    for i in range(0, len(data), size):
        piece = data[i:i + size]
        out += b"%x%s\r\n" % (len(piece), b";name=value" if ext else b"") + piece + b"\r\n"
    return out + b"0\r\n\r\n"


def serve_file(conn, rel):
    path = os.path.join(ROOT, urllib.parse.unquote(rel))
    if not os.path.isfile(path):
        conn.sendall(head("404 Not Found", ["Content-Length: 9"]) + b"not found")
        return
    with open(path, "rb") as f:
        data = f.read()
    if os.path.exists(path + ".cut"):
        conn.sendall(head("200 OK", ["Content-Length: %d" % len(data)]) + data[: len(data) // 2])
    elif os.path.exists(path + ".stall"):
        conn.sendall(head("200 OK", ["Content-Length: %d" % len(data)]) + data[: len(data) // 2])
        hold(conn)
    elif os.path.exists(path + ".nolength"):
        conn.sendall(head("200 OK", ["Connection: close"]) + data)
    elif os.path.exists(path + ".chunked"):
        conn.sendall(head("200 OK", ["Transfer-Encoding: chunked"]) + chunked(data, 777))
    else:
        conn.sendall(head("200 OK", ["Content-Length: %d" % len(data), "Content-Type: application/octet-stream"]) + data)
        hold(conn)  # kept alive: the client must finish on the length


def route(conn, path):
    body = pattern(5000)
    if path.startswith("/files/"):
        serve_file(conn, path[len("/files/"):])
    elif path == "/keepalive":
        conn.sendall(head("200 OK", ["Content-Length: 5000", "Connection: keep-alive"]) + body)
        hold(conn)
    elif path == "/chunked":
        conn.sendall(head("200 OK", ["Transfer-Encoding: chunked"]) +
                     b"1a\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n")
        hold(conn)
    elif path == "/chunked-ext":
        conn.sendall(head("200 OK", ["Transfer-Encoding: gzip, chunked", "Content-Length: 3"]) + chunked(body, 333, True))
        hold(conn)
    elif path == "/close":
        conn.sendall(head("200 OK", ["Connection: close"]) + body)
    elif path == "/lf-only":
        conn.sendall(b"HTTP/1.1 200 OK\nContent-Length: 5000\n\n" + body)
    elif path == "/interim":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n" + head("200 OK", ["Content-Length: 5000"]) + body)
    elif path == "/404":
        conn.sendall(head("404 Not Found", ["Content-Length: 9"]) + b"not found")
    elif path == "/301":
        conn.sendall(head("301 Moved Permanently", ["Location: /keepalive", "Content-Length: 0"]))
    elif path == "/truncated":
        conn.sendall(head("200 OK", ["Content-Length: 5000"]) + body[:2500])
    elif path == "/truncated-chunked":
        conn.sendall(head("200 OK", ["Transfer-Encoding: chunked"]) + b"100\r\n" + body[:256] + b"\r\n")
    elif path == "/stall":
        conn.sendall(head("200 OK", ["Content-Length: 5000"]) + body[:100])
        hold(conn)
    elif path == "/stall-headers":
        hold(conn)
    elif path == "/oversize-header":
        conn.sendall(b"HTTP/1.1 200 OK\r\nX-Filler: " + b"x" * 10000 + b"\r\nContent-Length: 5\r\n\r\nhello")
    elif path == "/endless":
        conn.sendall(head("200 OK", []))
        try:
            while True:
                conn.sendall(body)
        except OSError:
            pass
    elif path == "/dup-length":
        conn.sendall(head("200 OK", ["Content-Length: 5000", "Content-Length: 10"]) + body)
    elif path == "/same-length":
        conn.sendall(head("200 OK", ["Content-Length: 5000", "content-length: 5000"]) + body)
        hold(conn)
    elif path == "/huge-length":
        conn.sendall(head("200 OK", ["Content-Length: 99999999999999999999999999"]) + body)
    elif path == "/bad-chunk":
        conn.sendall(head("200 OK", ["Transfer-Encoding: chunked"]) + b"fffffffffffffffffffffff\r\n" + body)
    elif path == "/bad-status":
        conn.sendall(b"HTTP/x.y 200 OK\r\nContent-Length: 5\r\n\r\nhello")
    else:
        conn.sendall(head("404 Not Found", ["Content-Length: 0"]))


def handle(conn):
    with conn:
        data = b""
        conn.settimeout(10)
        try:
            while b"\r\n\r\n" not in data:
                more = conn.recv(4096)
                if not more:
                    return
                data += more
        except OSError:
            return
        request = data.split(b"\r\n")[0].decode("latin-1")
        parts = request.split(" ")
        print("GET " + parts[1] if len(parts) == 3 else "BAD " + request, flush=True)
        if len(parts) == 3:
            try:
                route(conn, parts[1])
            except OSError:
                pass


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0))
    listener.listen(64)
    print("LISTENING %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
