#!/usr/bin/env python3
"""An Art-Net controller for the tests: builds ArtDmx and ArtPoll packets
from the Art-Net layout and sends them over UDP.

  artnet_sender.py dmx PORT UNIVERSE HEX [--length N] [--repeat N] [--interval S] [--host H]
      One ArtDmx (repeated N times, 0: until killed): the DMX bytes are HEX
      ("ff00" ...); --length puts another figure in the length field, and the
      bytes are sent as given whatever it says.
  artnet_sender.py raw PORT HEX [--host H]
      The datagram as given.
  artnet_sender.py poll PORT [--timeout S] [--count N] [--host H]
      One ArtPoll; prints each reply as a line of hex until no reply came
      for the time-out; with N, waits up to the time-out for N replies (a
      bound for a loaded machine) and then a short while for any more.
  artnet_sender.py session PORT [--host H]
      Reads commands from standard input, one a line, and sends as they
      come: "dmx UNIVERSE HEX [LENGTH]" (HEX "-": no bytes), "raw HEX"; "ok"
      is printed after each.
"""
import argparse
import socket
import struct
import sys
import time

ART_NET_ID = b"Art-Net\x00"
OP_POLL = 0x2000
OP_DMX = 0x5000
PROTOCOL_VERSION = 14


def art_dmx(universe, data, length=None, sequence=0):
    """ArtDmx: id, op code (little-endian), protocol version (big-endian),
    sequence, physical, SubUni, Net, length (big-endian), data."""
    if length is None:
        length = len(data)
    return (ART_NET_ID + struct.pack("<H", OP_DMX) + struct.pack(">H", PROTOCOL_VERSION)
            + bytes([sequence & 0xFF, 0, universe & 0xFF, (universe >> 8) & 0x7F])
            + struct.pack(">H", length & 0xFFFF) + bytes(data))


def art_poll():
    """ArtPoll: id, op code, protocol version, flags (send replies on
    change), diagnostics priority."""
    return ART_NET_ID + struct.pack("<H", OP_POLL) + struct.pack(">H", PROTOCOL_VERSION) + bytes([0x02, 0x00])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["dmx", "raw", "poll", "session"])
    parser.add_argument("port", type=int)
    parser.add_argument("rest", nargs="*")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--length", type=int)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--interval", type=float, default=0.02)
    parser.add_argument("--timeout", type=float, default=1.0)
    parser.add_argument("--count", type=int, default=0)
    args = parser.parse_args()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    target = (args.host, args.port)

    if args.command == "dmx":
        universe, data = int(args.rest[0]), bytes.fromhex(args.rest[1])
        sent = 0
        while args.repeat == 0 or sent < args.repeat:
            sock.sendto(art_dmx(universe, data, args.length, sent + 1), target)
            sent += 1
            if args.repeat == 0 or sent < args.repeat:
                time.sleep(args.interval)
    elif args.command == "raw":
        sock.sendto(bytes.fromhex(args.rest[0]), target)
    elif args.command == "poll":
        sock.settimeout(args.timeout)
        sock.sendto(art_poll(), target)
        received = 0
        try:
            while True:
                if args.count and received == args.count:
                    sock.settimeout(0.3)
                reply, _ = sock.recvfrom(4096)
                print(reply.hex(), flush=True)
                received += 1
        except socket.timeout:
            pass
    else:
        for line in sys.stdin:
            words = line.split()
            if not words:
                continue
            if words[0] == "dmx":
                length = int(words[3]) if len(words) > 3 else None
                data = b"" if words[2] == "-" else bytes.fromhex(words[2])
                sock.sendto(art_dmx(int(words[1]), data, length), target)
            elif words[0] == "raw":
                sock.sendto(bytes.fromhex(words[1]), target)
            print("ok", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
