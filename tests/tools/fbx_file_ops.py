#!/usr/bin/env python3
"""Expected results of random operation sequences on files, for the FBX file tests.

Prints one record per line:
  DATA <hex>                     the bytes of the file (and the start of the memory buffer)
  FILE                           begins the read sequence on the file (Python's own file semantics)
  MEMORY <size>                  begins the sequence on a memory buffer of the first <size> bytes
  WRITE                          begins a sequence on a file opened "w+" (seeks, writes, reads)
  S <origin> <offset> <result> <position>
  R <count> <hex or -> <position>
  W <hex> <position> <size>
  END <hex>                      the memory buffer, or the file, at the end
"""
import io
import random

rnd = random.Random(107)
data = bytes(rnd.randrange(256) for _ in range(20000))
print("DATA", data.hex())

# A file read through seeks and reads of sizes around the buffer's (4096 in the test).
print("FILE")
f = io.BytesIO(data)
for _ in range(400):
    if rnd.randrange(10) < 3:
        origin = rnd.randrange(3)
        if origin == 0:
            offset = rnd.randrange(0, 21000)
        elif origin == 1:
            offset = rnd.randrange(-f.tell(), 5000)
        else:
            offset = rnd.randrange(-20000, 50)
        f.seek(offset, origin)
        print("S", origin, offset, 0, f.tell())
    else:
        count = rnd.choice([1, 2, 7, 16, 100, 4095, 4096, 4097, 9000])
        got = f.read(count)
        print("R", count, got.hex() or "-", f.tell())

# A memory file: seeks stop at the end, never go before the start; writes grow the buffer.
size = 1000
memory = bytearray(data[:size])
position = 0
print("MEMORY", size)
for _ in range(400):
    kind = rnd.randrange(10)
    if kind < 3:
        origin = rnd.randrange(3)
        offset = rnd.randrange(-3000, 3000)
        base = (0, position, len(memory))[origin]
        if base + offset < 0:
            result = -1
        else:
            result = 0
            position = min(base + offset, len(memory))
        print("S", origin, offset, result, position)
    elif kind < 7:
        count = rnd.choice([0, 1, 5, 64, 700, 3000])
        got = bytes(memory[position:position + count])
        position += len(got)
        print("R", count, got.hex() or "-", position)
    else:
        chunk = bytes(rnd.randrange(256) for _ in range(rnd.choice([1, 3, 50, 400])))
        end = position + len(chunk)
        if end > len(memory):
            memory.extend(b"\0" * (end - len(memory)))
        memory[position:end] = chunk
        position = end
        print("W", chunk.hex(), position, len(memory))
print("END", memory.hex())

# A file opened "w+": writes around the buffer's size (8192 in the test), seeks back into them and
# past the end (the gap reads as zeros), and reads of what was written.
print("WRITE")
f = io.BytesIO()
for _ in range(150):
    kind = rnd.randrange(10)
    if kind < 3:
        origin = rnd.randrange(3)
        end = len(f.getbuffer())
        if origin == 0:
            offset = rnd.randrange(0, end + 3000)
        elif origin == 1:
            offset = rnd.randrange(-f.tell(), 3000)
        else:
            offset = rnd.randrange(-end, 100)
        f.seek(offset, origin)
        print("S", origin, offset, 0, f.tell())
    elif kind < 8:
        chunk = rnd.randbytes(rnd.choice([1, 7, 100, 3000, 8191, 8192, 9000, 20000]))
        f.write(chunk)
        print("W", chunk.hex(), f.tell(), len(f.getbuffer()))
    else:
        count = rnd.choice([1, 100, 5000, 9000])
        got = f.read(count)
        print("R", count, got.hex() or "-", f.tell())
print("END", f.getvalue().hex())
