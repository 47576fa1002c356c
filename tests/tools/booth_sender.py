#!/usr/bin/env python3
"""A booth station of the booth feed, for the tests: sends 532-byte booth
records over UDP to the engine.

Record (little endian, 32-bit fields): magic 0xAABBCCDD, unused, booth,
float time, stage, unused, point count, 34 points (index, x, y), fifteen
expression values, nine emotion values.

  booth_sender.py cases PORT
      the receiver's cases, in order (see BoothFeedTest)
  booth_sender.py stream PORT SMILE COUNT INTERVAL
      booth 0 at stage 0 with that smile value, COUNT records INTERVAL
      seconds apart, with 34 points around the frame's centre
"""

import socket
import struct
import sys
import time

MAGIC = 0xAABBCCDD


def record(booth, t, stage=0, smile=0, brows=(0, 0, 0), points=0, magic=MAGIC, emotions=None):
    head = struct.pack("<IIifiii", magic, 0, booth, t, stage, 0, points)
    pts = b"".join(struct.pack("<iii", i, 320 + i, 320 - i) for i in range(34))
    values = [smile, brows[0], brows[1], brows[2]] + [0] * 11
    emo = list(emotions or [0] * 9)
    body = head + pts + struct.pack("<15i", *values) + struct.pack("<9i", *emo)
    assert len(body) == 532
    return body


def send_all(port, datagrams, pause=0.01):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    for d in datagrams:
        sock.sendto(d, ("127.0.0.1", port))
        time.sleep(pause)
    sock.close()


def cases(port):
    full = record(0, 1.0, smile=99)
    d = [
        full[:531],                                   # one byte short: dropped
        record(1, 1.0, stage=3, smile=40, brows=(10, 30, 20)) + b"\x7f" * 68,  # 600 bytes: taken
        record(1, 1.1, stage=3, smile=70),
        record(1, 1.2, stage=3, smile=55),
        record(1, 1.3, stage=5, smile=5),
        record(1, 1.4, stage=6, smile=6),             # 5 -> 6 with a run: no new run
        record(1, 1.5, stage=0, smile=80),            # -> 0: a new run
        record(7, 1.0, smile=50),                     # no such booth: dropped
        record(2, 1.0, smile=50, magic=0x12345678),   # another magic: dropped
        record(0, 2.0, smile=20, points=34),
        record(2, 2.0, smile=80),
        record(3, 2.0, smile=10),                     # the last: the test waits for it
    ]
    send_all(port, d)
    print("sent", len(d))


def stream(port, smile, count, interval):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    for i in range(count):
        sock.sendto(record(0, 1.0 + i * interval, smile=smile, points=34), ("127.0.0.1", port))
        time.sleep(interval)
    sock.close()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "cases":
        cases(int(sys.argv[2]))
    elif len(sys.argv) == 6 and sys.argv[1] == "stream":
        stream(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]))
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
