#!/usr/bin/env python3
"""Writes the seed corpus of the protocol fuzz target: one descriptor-count byte, then a packet.

Header (little-endian): u32 magic, u16 id, u16 flags, u32 sequence, u16 descriptors, u16 reserved,
u32 payload length."""
import pathlib
import struct

MAGIC = 0x3150564B


def packet(message_id, payload=b"", descriptors=0, claimed=None):
    header = struct.pack("<IHHIHHI", MAGIC, message_id, 0, 1, descriptors, 0, len(payload))
    return bytes([descriptors if claimed is None else claimed]) + header + payload


def u16string(text):
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units) // 2) + units


seeds = {
    "hello": packet(1, struct.pack("<III", 1, 0x42, 0)),
    "sleep": packet(3, struct.pack("<I", 40000)),
    "create_process": packet(6, u16string("\\Windows\\cprog.exe") + u16string("-n")),
    "wait_for_object": packet(10, struct.pack("<BII", 3, 0x100, 0xFFFFFFFF)),
    "create_mutex": packet(11, u16string("Korvalo Main") + b"\x01"),
    "advance": packet(8, struct.pack("<Q", 240000)),
    "unknown_id": packet(0x7777),
    "descriptor": packet(2, descriptors=1),
    "short_payload": packet(3, b"\x01\x02"),
}
folder = pathlib.Path(__file__).parent / "corpus"
folder.mkdir(exist_ok=True)
for name, data in seeds.items():
    (folder / name).write_bytes(data)
