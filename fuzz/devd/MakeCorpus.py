#!/usr/bin/env python3
"""Writes the seed corpus of the devd fuzz target.

An input is one layout byte (bits 0-1: clients past the first; bit 2 + i: client i is a control
client), then records: u8 client, u16 message id (little-endian), u8 payload length, payload."""
import pathlib
import struct


def layout(*control):
    bits = len(control) - 1
    for i, is_control in enumerate(control):
        bits |= int(is_control) << (2 + i)
    return bytes([bits])


def record(client, message_id, payload=b""):
    return struct.pack("<BHB", client, message_id, len(payload)) + payload


def u16string(text):
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units) // 2) + units


STATUS, RUN, PROCESSES, KILL, WAIT, ADVANCE, SYNC, SET_TIME = 2, 4, 5, 6, 7, 8, 9, 10
WINDOWS, TAP, KEY, TYPE, ROTATE, UI = 11, 12, 13, 14, 16, 17
HELLO, SLEEP = 1, 3

seeds = {
    "status_then_clock": layout(True)
    + record(0, STATUS)
    + record(0, ADVANCE, struct.pack("<Q", 240000))
    + record(0, SET_TIME, struct.pack("<q", 1199178000000))
    + record(0, SYNC),
    "two_controls_interleaved": layout(True, True)
    + record(0, WAIT, struct.pack("<I", 4))
    + record(1, KILL, struct.pack("<I", 4))
    + record(1, PROCESSES)
    + record(0, STATUS),
    "run_missing_program": layout(True)
    + record(0, RUN, u16string("\\Windows\\Missing.exe") + u16string("-x")),
    "input_and_screen": layout(True, True)
    + record(0, TAP, struct.pack("<ii", 10, 20))
    + record(1, KEY, struct.pack("<B", 0x5B))
    + record(0, TYPE, u16string("abc"))
    + record(1, ROTATE, struct.pack("<B", 2))
    + record(0, WINDOWS)
    + record(0, UI, struct.pack("<I", 0x10010)),
    "absurd_clock": layout(True)
    + record(0, ADVANCE, struct.pack("<Q", 0xFFFFFFFFFFFFFFFF))
    + record(0, SET_TIME, struct.pack("<q", -(2**63))),
    "device_hello_refused": layout(False, True)
    + record(0, HELLO, struct.pack("<III", 1, 0x42, 0))
    + record(0, SLEEP, struct.pack("<I", 40000))
    + record(1, STATUS),
    "unknown_and_truncated": layout(True, False)
    + record(0, 0x7777)
    + record(0, ADVANCE, b"\x01\x02")
    + record(1, 0x0001, b"\x01"),
    "second_request_while_held": layout(True)
    + record(0, WAIT, struct.pack("<I", 4))
    + record(0, STATUS),
}
folder = pathlib.Path(__file__).parent / "corpus"
folder.mkdir(exist_ok=True)
for name, data in seeds.items():
    (folder / name).write_bytes(data)
