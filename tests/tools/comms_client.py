#!/usr/bin/env python3
"""A remote-control peer of the engine's comms server, for the tests.

Messages: an 8-byte header (int32 type, int32 payload length, little
endian), then the payload; texts end with a 0 byte.

  comms_client.py set PORT LAYER NODE GROUP PROPERTY V1 [V2 ...]
      sends one property value (number channels, no keys) and waits for
      the engine's reply to a project-name request, so that the value is
      known to be applied when the script ends.
  comms_client.py cases PORT
      runs the wire cases the comms tests check, printing one result line
      per case ("name value").
  comms_client.py edit PORT LAYER NODE CLASS
      edits the played document as an editor would: removes the node, sends
      a 1 MiB selection, adds a node of the class under a new id, removes
      that one again and adds it back, adds a layer; prints "edit ok" once
      the engine answered after each step.
  comms_client.py crowd PORT LAYER NODE GROUP PROPERTY V1 [V2 ...]
      holds all eight slots with peers that never finish a message (one
      byte every 0.05 s), then with peers that send nothing, and each time
      lets an editor try to connect until it is let in; the second editor
      sets the property as "set" does. Prints how many hoarders the engine
      closed and whether each editor got in ("crowd ok" at the end).
  comms_client.py files PORT NAMES
      sends a file of three bytes under each name of the NAMES file (names
      apart by 0 bytes, in order), then a file message whose name holds a
      0 byte (it cannot be read); floods the log with 5 names of 1 MiB and
      2,000 short ones that climb out of the receive folder; then sends
      2,000 empty files while a second peer asks for the project name in
      turn. Prints "names-synced 1", "floods-synced 1", "empty-synced 1"
      and "answers-during-empty N" (the second peer's answers while the
      empty files were handled).
"""

import select
import socket
import struct
import sys
import threading
import time


def text(s):
    return s.encode() + b"\0"


def i32(v):
    return struct.pack("<i", v)


def f32(v):
    return struct.pack("<f", v)


def message(kind, payload=b""):
    return struct.pack("<ii", kind, len(payload)) + payload


def property_value(layer, node, group, name, values, keys=None, channel_count=False, default="",
                   pre=1, post=1):
    """Message 0 for a number property; keys are (time, values) pairs."""
    p = text(layer) + text(node) + text(group) + text(name) + text(default)
    p += i32(-1) + i32(0) + f32(0.0) + f32(1.0)
    if channel_count:
        p += i32(len(values))
    p += b"".join(f32(v) for v in values)
    keys = keys or []
    p += i32(len(keys))
    if keys:
        p += i32(pre) + i32(post)
        for t, kv in keys:
            p += f32(t) + i32(int(t)) + i32(0) + f32(0) + f32(0) + f32(0) + f32(0) + f32(0)
            p += b"".join(f32(v) for v in kv)
    return message(0, p)


def string_value(layer, node, group, name, value):
    p = text(layer) + text(node) + text(group) + text(name) + text("")
    p += i32(-1) + i32(0) + f32(0.0) + f32(1.0) + text(value)
    return message(0, p)


class Peer:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.buffer = b""

    def send(self, data):
        self.sock.sendall(data)

    def read_message(self):
        """(type, payload), or None when the engine closed the connection."""
        while True:
            if len(self.buffer) >= 8:
                kind, length = struct.unpack("<ii", self.buffer[:8])
                if len(self.buffer) >= 8 + length:
                    payload = self.buffer[8:8 + length]
                    self.buffer = self.buffer[8 + length:]
                    return kind, payload
            try:
                chunk = self.sock.recv(65536)
            except (ConnectionResetError, socket.timeout):
                return None
            if not chunk:
                return None
            self.buffer += chunk

    def wait_for(self, kind):
        """The payload of the next message of that type (others skipped)."""
        while True:
            got = self.read_message()
            if got is None:
                return None
            if got[0] == kind:
                return got[1]

    def sync(self):
        """Returns once the engine has handled everything sent before."""
        self.send(message(14))
        return self.wait_for(15) is not None

    def close(self):
        self.sock.close()


def run_set(port, layer, node, group, name, values):
    peer = Peer(port)
    peer.wait_for(15)
    peer.send(property_value(layer, node, group, name, [float(v) for v in values]))
    ok = peer.sync()
    peer.send(message(7))
    times = peer.wait_for(8)
    if times and len(times) >= 8:
        print("applied-at", struct.unpack("<f", times[4:8])[0])
    print("set", "ok" if ok else "failed")
    peer.close()


def run_cases(port):
    layer, node = "L-GUID", "N-GUID"
    peer = Peer(port)
    name = peer.wait_for(15)
    print("project-name", name.rstrip(b"\0").decode() if name is not None else "none")

    # Two messages in one segment; the worked example's payload.
    peer.send(property_value(layer, node, "Attributes", "Opacity", [2.0])
              + string_value(layer, node, "Attributes", "Text", "hello"))
    # One message over three segments: three keys make a track.
    split = property_value(layer, node, "Attributes", "Position", [1.0, 2.0, 3.0],
                           keys=[(0, [0, 0, 0]), (100, [1, 1, 1]), (200, [2, 2, 2])])
    for piece in (split[:5], split[5:40], split[40:]):
        peer.send(piece)
        time.sleep(0.05)
    # A selection spelt with a capital, a new layer, a transport request.
    peer.send(message(18, text("None")) + message(10, text("NEW-LAYER")))
    # Files: one inside the receive folder, one climbing out of it, one absolute.
    for path in ("sub\\inside.txt", "..\\outside.txt", "/tmp/absolute.txt", "sub/../../up.txt"):
        peer.send(message(16, text(path) + i32(3) + b"abc"))
    # Unknown and negative types are skipped with their payloads.
    peer.send(message(99, b"xyz") + message(-5, b"12"))
    print("synced", int(peer.sync()))

    # The engine's replies.
    peer.send(message(2))
    values = 0
    peer.send(message(14))
    while True:
        got = peer.read_message()
        if got is None or got[0] == 15:
            break
        if got[0] == 0:
            values += 1
    print("property-values", values)
    peer.send(message(7))
    times = peer.wait_for(8)
    print("document-count", struct.unpack("<i", times[:4])[0] if times else -1)

    # A negative length can never complete: the engine closes the connection.
    bad = Peer(port)
    bad.wait_for(15)
    bad.send(struct.pack("<ii", 0, -8) + b"\0" * 16)
    print("negative-length-closed", int(bad.read_message() is None))
    bad.close()
    # So does a length beyond the connection's buffer.
    big = Peer(port)
    big.wait_for(15)
    big.send(struct.pack("<ii", 0, 0x7FFFFFF0))
    print("oversized-length-closed", int(big.read_message() is None))
    big.close()

    # At most eight peers: with this one connected, seven more are taken
    # and the ninth is closed at once.
    others = [Peer(port) for _ in range(7)]
    accepted = [other.wait_for(15) is not None for other in others]
    ninth = Peer(port)
    print("eight-accepted", int(all(accepted)))
    print("ninth-closed", int(ninth.read_message() is None))
    ninth.close()
    for other in others:
        other.close()

    peer.send(message(17))
    peer.close()


def run_edit(port, layer, node, class_id):
    peer = Peer(port)
    peer.wait_for(15)
    rect = i32(0) + i32(130) + i32(40) + i32(62)
    added = node + "-again"
    steps = [
        message(4, text(layer) + text(node)),
        message(18, text("x" * (1 << 20))),
        message(3, text(layer) + text(class_id) + text(added) + rect),
        message(4, text(layer) + text(added)),
        message(3, text(layer) + text(class_id) + text(added) + rect),
        message(10, text(layer + "-second")),
    ]
    ok = True
    for step in steps:
        peer.send(step)
        ok = peer.sync() and ok
    print("edit", "ok" if ok else "failed")
    peer.send(message(17))
    peer.close()


def closed_by_engine(socks, wait):
    """How many of the sockets the engine closed within the wait."""
    closed, open_ = set(), list(socks)
    end = time.monotonic() + wait
    while open_ and time.monotonic() < end:
        ready, _, _ = select.select(open_, [], [], max(0.0, end - time.monotonic()))
        for sock in ready:
            try:
                if sock.recv(65536):
                    continue
            except OSError:
                pass
            closed.add(sock)
            open_.remove(sock)
    return len(closed)


def editor_gets_in(port, tries=200):
    """A peer that the engine lets in (its project name arrives and a request
    is answered), or None; tries once every 0.05 s."""
    for attempt in range(1, tries + 1):
        try:
            peer = Peer(port)
            if peer.wait_for(15) is not None and peer.sync():
                return peer, attempt
            peer.close()
        except OSError:
            pass
        time.sleep(0.05)
    return None, tries


def run_crowd(port, layer, node, group, name, values):
    # Eight peers that begin a message and never finish it: a header
    # announcing 4096 bytes, then one byte every 0.05 s.
    tricklers = [socket.create_connection(("127.0.0.1", port), timeout=5) for _ in range(8)]
    stop = threading.Event()

    def trickle():
        for sock in tricklers:
            try:
                sock.sendall(struct.pack("<ii", 18, 4096))
            except OSError:
                pass
        while not stop.wait(0.05):
            for sock in tricklers:
                try:
                    sock.sendall(b"x")
                except OSError:
                    pass

    thread = threading.Thread(target=trickle)
    thread.start()
    editor, attempts = editor_gets_in(port)
    stop.set()
    thread.join()
    print("trickling-editor", "in" if editor else "out", attempts)
    print("tricklers-closed", closed_by_engine(tricklers, 2))
    for sock in tricklers:
        sock.close()
    if editor:
        editor.send(message(17))
        editor.close()

    # Eight peers that connect and send nothing.
    silent = []
    for _ in range(8):
        peer = Peer(port)
        if peer.wait_for(15) is not None:
            silent.append(peer)
    print("silent-accepted", len(silent))
    editor, attempts = editor_gets_in(port)
    print("silent-editor", "in" if editor else "out", attempts)
    print("silent-closed", closed_by_engine([peer.sock for peer in silent], 0.05))
    if editor:
        editor.send(property_value(layer, node, group, name, [float(v) for v in values]))
        ok = editor.sync()
        print("crowd", "ok" if ok else "failed")
        editor.send(message(17))
        editor.close()
    for peer in silent:
        peer.close()


def file_message(path, data):
    return message(16, (path if isinstance(path, bytes) else path.encode()) + b"\0" + i32(len(data)) + data)


def run_files(port, names_path):
    peer = Peer(port)
    peer.sock.settimeout(60)
    peer.wait_for(15)
    with open(names_path, "rb") as names:
        for name in names.read().split(b"\0")[:-1]:
            peer.send(file_message(name, b"abc"))
    # The name's text ends at its 0 byte: the rest is no length and data.
    peer.send(message(16, b"nul\0ctl\0" + i32(3)))
    print("names-synced", int(peer.sync()))

    flood = "../" + "x" * (1 << 20)
    for _ in range(5):
        peer.send(file_message(flood, b""))
    for i in range(2000):
        peer.send(file_message("../flood-%d" % i, b""))
    print("floods-synced", int(peer.sync()))

    other = Peer(port)
    other.sock.settimeout(60)
    other.wait_for(15)
    done = threading.Event()
    answers = [0]

    def ask():
        while not done.is_set():
            if other.sync() and not done.is_set():
                answers[0] += 1

    asker = threading.Thread(target=ask)
    asker.start()
    for i in range(2000):
        peer.send(file_message("empty/%04d" % i, b""))
    print("empty-synced", int(peer.sync()))
    done.set()
    asker.join()
    print("answers-during-empty", answers[0])
    for p in (other, peer):
        p.send(message(17))
        p.close()


def main():
    if len(sys.argv) >= 8 and sys.argv[1] == "set":
        run_set(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
    elif len(sys.argv) >= 8 and sys.argv[1] == "crowd":
        run_crowd(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
    elif len(sys.argv) == 6 and sys.argv[1] == "edit":
        run_edit(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5])
    elif len(sys.argv) == 4 and sys.argv[1] == "files":
        run_files(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "cases":
        run_cases(int(sys.argv[2]))
    else:
        print(__doc__)
        return 2
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
