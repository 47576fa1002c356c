#!/usr/bin/env python3
"""Raw-socket HTTP client for the embedded server's tests.

Usage: http_raw_client.py PORT

Runs each case on a fresh loopback connection and prints, per case,
"=== NAME" followed by what the server sent back (decoded as Latin-1),
then "=== end". Cases: a request split over several segments, a body
announced as 0 bytes, a body, a 70-character method, 65 headers, a peer
that closes before the blank line, a body beyond the limit (413), a
silent peer (the server's receive time-out), and one connection more
than the server's limit (503).
"""
import socket
import sys
import time

PORT = int(sys.argv[1])


def connect():
    s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def read_all(s):
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except (ConnectionResetError, socket.timeout) as error:
        data += ("<%s>" % type(error).__name__).encode()
    return data


def exchange(pieces, pause=0.03):
    s = connect()
    for i, piece in enumerate(pieces):
        if i:
            time.sleep(pause)
        s.sendall(piece)
    data = read_all(s)
    s.close()
    return data


def report(name, data):
    sys.stdout.write("=== %s\n%s\n=== end\n" % (name, data.decode("latin-1")))
    sys.stdout.flush()


def main():
    report("split", exchange([b"GET /split?x=1 HTT", b"P/1.1\r\nHo", b"st: a\r\nX-Long: abc", b"def\r\n", b"\r\n"]))
    report("zero", exchange([b"POST /zero HTTP/1.1\r\nContent-Length: 0\r\n\r\n"]))
    report("body", exchange([b"POST /body HTTP/1.1\r\nContent-Length: 11\r\n\r\nhello", b" world"]))
    report("method", exchange([b"A" * 70 + b" /method HTTP/1.1\r\n\r\n"]))
    headers = b"".join(b"H%d: v%d\r\n" % (i, i) for i in range(65))
    report("headers", exchange([b"GET /headers HTTP/1.1\r\n" + headers + b"\r\n"]))

    s = connect()
    s.sendall(b"GET /early HTTP/1.1\r\nHost: x\r\n")
    time.sleep(0.05)
    s.shutdown(socket.SHUT_WR)
    report("early", read_all(s))
    s.close()

    report("large", exchange([b"POST /large HTTP/1.1\r\nContent-Length: 70000\r\n\r\n" + b"x" * 70000]))

    started = time.monotonic()
    s = connect()
    data = read_all(s)
    s.close()
    report("silent", data + (b"closed after %.1f s" % (time.monotonic() - started)))

    # The server takes two connections at a time: two that send half a
    # request hold their places while a third asks.
    holders = [connect(), connect()]
    for h in holders:
        h.sendall(b"GET /held HTTP/1.1\r\n")
    time.sleep(0.1)
    report("busy", exchange([b"GET /busy HTTP/1.1\r\n\r\n"]))
    for h in holders:
        h.close()


if __name__ == "__main__":
    main()
