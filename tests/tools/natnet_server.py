#!/usr/bin/env python3
"""A small NatNet server for the motion-capture tests.

It answers on a command port (UDP): the connect record with its server info,
the requests "FrameRate" and "AnalogSamplesPerMocapFrame", the request for
data descriptions, a request for one frame, keep-alives and disconnects; and
streams frames of data, to a multicast group and data port or, in unicast,
to every data socket that keeps itself known by keep-alives.

The packets are built here from the NatNet 3.x layout, independently of the
engine's decoders: 4-byte header (message ID, payload size), little-endian
fields, zero-terminated texts.

Scene: marker set "Wand" (3 markers, frames carry only 2), rigid bodies
"Box" (ID 7, streamed at --position / --orientation), "Lost" (ID 9, never
tracked), a second "Box" (ID 8, at 9,9,9), skeleton "Actor" (one body),
labelled markers (model 7 marker 1, model 0 marker 42), one force plate.

  natnet_server.py --port-file F [--bind 127.0.0.1] [--command-port 0]
                   [--data-port 0] [--unicast] [--multicast-group G]
                   [--rate 60] [--frame-rate 120] [--lifetime 60]
                   [--no-analog] [--short-frame-rate] [--late-frame-rate S]
                   [--broadcast]
                   [--position x,y,z] [--orientation x,y,z,w]
  natnet_server.py --write-fixtures DIR

The port file gets "COMMAND DATA" once the sockets are bound (written
whole, by renaming).
"""

import argparse
import os
import socket
import struct
import threading
import time

CONNECT, SERVERINFO, REQUEST, RESPONSE, REQUEST_MODELDEF, MODELDEF = 0, 1, 2, 3, 4, 5
REQUEST_FRAMEOFDATA, FRAMEOFDATA, MESSAGESTRING, DISCONNECT, KEEPALIVE = 6, 7, 8, 9, 10
UNRECOGNIZED = 100


def packet(message_id, payload):
    return struct.pack('<HH', message_id, len(payload)) + payload


def text(s):
    return s.encode() + b'\0'


def server_info(data_port, multicast, group):
    name = b'Motive'.ljust(256, b'\0')
    payload = name + bytes([3, 1, 0, 0]) + bytes([3, 1, 0, 0])
    payload += struct.pack('<QHB', 10000000, data_port, 1 if multicast else 0)
    payload += socket.inet_aton(group)
    return packet(SERVERINFO, payload)


def rigid_body_description(name, body_id, parent, offset, markers):
    out = text(name) + struct.pack('<ii3f', body_id, parent, *offset)
    out += struct.pack('<i', len(markers))
    for m in markers:
        out += struct.pack('<3f', *m[0])
    for m in markers:
        out += struct.pack('<i', m[1])
    return out


def descriptions():
    items = []
    items.append(struct.pack('<i', 0) + text('Wand') + struct.pack('<i', 3) +
                 text('Wand_1') + text('Wand_2') + text('Wand_3'))
    items.append(struct.pack('<i', 1) + rigid_body_description(
        'Box', 7, -1, (0.0, 0.0, 0.0), [((0.1, 0.0, 0.0), 1), ((0.0, 0.1, 0.0), 2)]))
    items.append(struct.pack('<i', 1) + rigid_body_description('Lost', 9, -1, (0.0, 0.0, 0.0), []))
    items.append(struct.pack('<i', 1) + rigid_body_description('Box', 8, -1, (0.0, 0.0, 0.0), []))
    items.append(struct.pack('<i', 2) + text('Actor') + struct.pack('<ii', 20, 1) +
                 rigid_body_description('Hip', 21, -1, (0.0, 1.0, 0.0), []))
    return packet(MODELDEF, struct.pack('<i', len(items)) + b''.join(items))


def rigid_body(body_id, position, orientation, tracked):
    return struct.pack('<i3f4ffh', body_id, *position, *orientation, 0.0005, 1 if tracked else 0)


def frame(number, position, orientation):
    out = struct.pack('<i', number)
    # Marker sets: "Wand" with 2 of its 3 markers, "all" with one.
    out += struct.pack('<i', 2)
    out += text('Wand') + struct.pack('<i', 2) + struct.pack('<6f', 1, 2, 3, 4, 5, 6)
    out += text('all') + struct.pack('<i', 1) + struct.pack('<3f', 7, 8, 9)
    # Unlabelled markers.
    out += struct.pack('<i', 1) + struct.pack('<3f', 0.5, 0.5, 0.5)
    # Rigid bodies.
    out += struct.pack('<i', 3)
    out += rigid_body(7, position, orientation, True)
    out += rigid_body(8, (9.0, 9.0, 9.0), (0.0, 0.0, 0.0, 1.0), True)
    out += rigid_body(9, (5.0, 5.0, 5.0), (0.0, 0.0, 0.0, 1.0), False)
    # Skeletons.
    out += struct.pack('<iii', 1, 20, 1) + rigid_body(21, (0.0, 1.0, 0.0), (0.0, 0.0, 0.0, 1.0), True)
    # Labelled markers: composite ID, position, size, parameters, residual.
    out += struct.pack('<i', 2)
    out += struct.pack('<i3ffhf', (7 << 16) | 1, 0.1, 0.2, 0.3, 0.02, 0, 0.001)
    out += struct.pack('<i3ffhf', 42, -1.0, -2.0, -3.0, 0.03, 0, 0.002)
    # Force plates (one, two channels of one frame), devices (none).
    out += struct.pack('<iii', 1, 1, 2) + struct.pack('<if', 1, 10.0) + struct.pack('<if', 1, 20.0)
    out += struct.pack('<i', 0)
    # Timecode, sub-timecode, time stamp, three host stamps, parameters.
    out += struct.pack('<IIdQQQh', 0, 0, number / 120.0, 1, 2, 3, 0)
    return packet(FRAMEOFDATA, out)


def write_fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    good_frame = frame(1, (1.5, 0.5, -2.0), (0.0, 0.0, 0.0, 1.0))
    good_descriptions = descriptions()
    files = {
        'server-info.bin': server_info(1511, True, '239.255.42.99'),
        'descriptions.bin': good_descriptions,
        'frame.bin': good_frame,
    }
    # Counts and texts that lie about the packet's size.
    payload = good_frame[4:]
    set_count_at = 4 + 4 + len(b'Wand\0')
    files['frame-marker-count-lies.bin'] = packet(FRAMEOFDATA, payload[:set_count_at] +
                                                  struct.pack('<i', 0x7FFFFFFF) + payload[set_count_at + 4:])
    files['frame-negative-count.bin'] = packet(FRAMEOFDATA, payload[:4] + struct.pack('<i', -1) + payload[8:])
    files['frame-name-unterminated.bin'] = packet(FRAMEOFDATA, payload[:8] + b'Wand')
    labelled_at = payload.index(struct.pack('<i', (7 << 16) | 1)) - 4
    files['frame-labelled-count-lies.bin'] = packet(FRAMEOFDATA, payload[:labelled_at] +
                                                    struct.pack('<i', 1000) + payload[labelled_at + 4:])
    files['frame-header-lies.bin'] = struct.pack('<HH', FRAMEOFDATA, len(payload) + 100) + payload
    d = good_descriptions[4:]
    files['descriptions-negative-count.bin'] = packet(MODELDEF, struct.pack('<i', -5) + d[4:])
    box_markers_at = d.index(text('Box')) + len(text('Box')) + 4 + 4 + 12
    files['descriptions-marker-count-lies.bin'] = packet(MODELDEF, d[:box_markers_at] + struct.pack('<i', 0x10000000) +
                                                         d[box_markers_at + 4:])
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


class Server:
    def __init__(self, args):
        self.args = args
        self.position = tuple(float(v) for v in args.position.split(','))
        self.orientation = tuple(float(v) for v in args.orientation.split(','))
        self.command = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.command.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.command.bind(('' if args.broadcast else args.bind, args.command_port))
        self.data = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.data.bind((args.bind, 0))
        self.data.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(args.bind))
        self.data.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)
        self.data_port = args.data_port or self.free_port()
        self.subscribers = set()
        self.lock = threading.Lock()
        self.frame_number = 0

    def free_port(self):
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe.bind((self.args.bind, 0))
        port = probe.getsockname()[1]
        probe.close()
        return port

    def answer(self, data, sender):
        if len(data) < 4:
            return
        message_id, size = struct.unpack_from('<HH', data)
        payload = data[4:4 + size]
        if message_id == CONNECT:
            self.command.sendto(server_info(self.data_port, not self.args.unicast, self.args.multicast_group), sender)
        elif message_id == REQUEST:
            request = payload.split(b'\0')[0].decode(errors='replace')
            if request == 'FrameRate' and self.args.short_frame_rate:
                self.command.sendto(packet(RESPONSE, b'\x00\x00'), sender)
            elif request == 'FrameRate':
                # A slow server: the answer comes after the requester gave up,
                # and the next request waits behind it.
                if self.args.late_frame_rate > 0:
                    time.sleep(self.args.late_frame_rate)
                self.command.sendto(packet(RESPONSE, struct.pack('<f', float(self.args.frame_rate))), sender)
            elif request == 'AnalogSamplesPerMocapFrame' and not self.args.no_analog:
                self.command.sendto(packet(RESPONSE, struct.pack('<i', 4)), sender)
            else:
                self.command.sendto(packet(UNRECOGNIZED, b''), sender)
        elif message_id == REQUEST_MODELDEF:
            self.command.sendto(descriptions(), sender)
        elif message_id == REQUEST_FRAMEOFDATA:
            self.command.sendto(self.next_frame(), sender)
        elif message_id == KEEPALIVE:
            with self.lock:
                self.subscribers.add(sender)
        elif message_id == DISCONNECT:
            with self.lock:
                self.subscribers.discard(sender)

    def next_frame(self):
        self.frame_number += 1
        return frame(self.frame_number, self.position, self.orientation)

    def stream(self):
        while self.args.rate > 0:
            data = self.next_frame()
            if self.args.unicast:
                with self.lock:
                    targets = list(self.subscribers)
            else:
                targets = [(self.args.multicast_group, self.data_port)]
            for target in targets:
                try:
                    self.data.sendto(data, target)
                except OSError:
                    pass
            time.sleep(1.0 / self.args.rate)

    def run(self):
        if self.args.port_file:
            with open(self.args.port_file + '.tmp', 'w') as f:
                f.write('%d %d' % (self.command.getsockname()[1], self.data_port))
            os.rename(self.args.port_file + '.tmp', self.args.port_file)
        threading.Thread(target=self.stream, daemon=True).start()
        end = time.time() + self.args.lifetime
        self.command.settimeout(0.2)
        while time.time() < end:
            try:
                data, sender = self.command.recvfrom(65536)
            except socket.timeout:
                continue
            self.answer(data, sender)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--write-fixtures')
    parser.add_argument('--port-file')
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--broadcast', action='store_true', help='listen on every address (for discovery)')
    parser.add_argument('--command-port', type=int, default=0)
    parser.add_argument('--data-port', type=int, default=0)
    parser.add_argument('--unicast', action='store_true')
    parser.add_argument('--multicast-group', default='239.255.42.99')
    parser.add_argument('--rate', type=float, default=60.0, help='frames streamed per second (0: none)')
    parser.add_argument('--frame-rate', type=float, default=120.0, help='the answer to "FrameRate"')
    parser.add_argument('--lifetime', type=float, default=60.0)
    parser.add_argument('--no-analog', action='store_true', help='"AnalogSamplesPerMocapFrame" is not recognised')
    parser.add_argument('--short-frame-rate', action='store_true', help='"FrameRate" is answered with 2 bytes')
    parser.add_argument('--late-frame-rate', type=float, default=0.0, help='seconds before "FrameRate" is answered')
    parser.add_argument('--position', default='1.5,0.5,-2')
    parser.add_argument('--orientation', default='0,0,0,1')
    args = parser.parse_args()
    if args.write_fixtures:
        write_fixtures(args.write_fixtures)
        return
    Server(args).run()


if __name__ == '__main__':
    main()
