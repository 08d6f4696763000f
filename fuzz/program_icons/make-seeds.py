#!/usr/bin/env python3
"""Writes the seed files of the program-icon fuzz target into corpus/: an icon directory on its
own, a small 64-bit ELF program file carrying it in ".kvicons", and a few damaged forms."""
import os
import struct
import sys
import zlib


def png(side, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * side for _ in range(side))
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def directory(icons):
    out = b"KVIC" + struct.pack("<HH", 1, len(icons))
    for name, key, images in icons:
        out += struct.pack("<B", len(name)) + name + struct.pack("<IB", key, len(images))
        for side, data in images:
            out += struct.pack("<HI", side, len(data)) + data
    return out


def elf(name, contents):
    names = b"\0.shstrtab\0" + name + b"\0"
    names_offset = 64
    contents_offset = names_offset + len(names)
    headers_offset = contents_offset + len(contents)
    header = b"\x7fELF" + bytes([2, 1, 1]) + bytes(9)
    header += struct.pack("<HHIQQQIHHHHHH", 2, 62, 1, 0, 0, headers_offset, 0, 64, 0, 0, 64, 3, 1)

    def section(name_offset, kind, offset, size):
        return struct.pack("<IIQQQQIIQQ", name_offset, kind, 0, 0, offset, size, 0, 0, 1, 0)
    sections = bytes(64) + section(1, 3, names_offset, len(names)) + section(11, 1, contents_offset, len(contents))
    return header + names + contents + sections


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "corpus")
    os.makedirs(folder, exist_ok=True)
    icons = directory([(b"KVLOGO", 0x7B7B00, [(16, png(16, (0x4D, 0x9D, 0xE0))), (32, png(32, (0x7A, 0x5E, 0xE0)))]),
                       (b"Other", 0xFF00FF, [(16, png(16, (0xFF, 0xFF, 0xFF)))])])
    program = elf(b".kvicons", icons)
    seeds = {
        "directory": icons,
        "program": program,
        "program-cut-short": program[: len(program) // 2],
        "program-without-icons": elf(b".comment", b"built here\0"),
        "directory-wrong-size": directory([(b"A", 0, [(64, png(16, (0, 0, 0)))])]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


main()
