#!/usr/bin/env python3
"""Base64 peer for the FBX coder tests: reads a file of hexadecimal byte strings, one per line, and prints the
standard base64 form (RFC 4648, "=" padding) of each, one per line."""
import base64
import sys


def main():
    with open(sys.argv[1], encoding="ascii") as lines:
        for line in lines:
            data = bytes.fromhex(line.strip())
            print(base64.b64encode(data).decode("ascii"))


if __name__ == "__main__":
    main()
