#!/usr/bin/env python3
"""Writes the seed corpus of the devd fuzz target.

An input is one layout byte (bits 0-1: clients past the first; bit 2 + i: client i is a control
client; bit 6: no client greets by itself), then records: u8 client, u16 message id
(little-endian), u8 payload length, payload. Device clients greet as threads of the fuzzer's own
process, which devd lists as device process 0x42."""
import pathlib
import struct


def layout(*control, greet=True):
    bits = len(control) - 1
    for i, is_control in enumerate(control):
        bits |= int(is_control) << (2 + i)
    if not greet:
        bits |= 0x40
    return bytes([bits])


def record(client, message_id, payload=b""):
    return struct.pack("<BHB", client, message_id, len(payload)) + payload


def u16string(text):
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units) // 2) + units


def u32(*values):
    return struct.pack("<" + "I" * len(values), *values)


def rect(x, y, width, height):
    return struct.pack("<iiii", x, y, width, height)


OWN_PROCESS = 0x42
FIRST_WINDOW = 0x10010

# Control requests.
HELLO, STATUS, SHUTDOWN, RUN, PROCESSES, KILL, WAIT, ADVANCE, SYNC, SET_TIME = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
WINDOWS, TAP, KEY, TYPE, ROTATE, UI = 11, 12, 13, 14, 16, 17
POWER, BATTERY, ALARM, RESET = 100, 101, 105, 108
# Device requests.
DEVICE_HELLO, GET_TIME, SLEEP, REGISTER_THREAD = 1, 2, 3, 4
TERMINATE, EXIT_CODE, WAIT_OBJECT, CREATE_MUTEX, RELEASE_MUTEX = 7, 8, 10, 11, 12
CREATE_WINDOW, SHOW_WINDOW, POST, GET_MESSAGE, SEND, SET_TIMER = 30, 36, 42, 44, 45, 49
POWER_STATUS, MEMORY_STATUS, SET_POWER_STATE, RUN_AT_EVENT, RUN_AT_TIME = 100, 101, 104, 105, 106
NOTIFICATION_HANDLES, NOTIFICATION, PLAY_SOUND, SET_LED = 107, 108, 110, 111
CLEAN_REBOOT, REBOOT, SNAPSHOT_PROCESSES, SNAPSHOT_MODULES, REPORT_MODULE = 113, 114, 120, 121, 122


def create_window(title):
    return u16string("FuzzClass") + u16string(title) + u32(0x10000000, 0) + rect(0, 0, 100, 80) + u32(0)


def get_message(wait):
    return u32(0, 0, 0) + bytes([int(wait), 1]) + u32(0, 0)


seeds = {
    "status_then_clock": layout(True)
    + record(0, STATUS)
    + record(0, ADVANCE, struct.pack("<Q", 240000))
    + record(0, SET_TIME, struct.pack("<q", 1199178000000))
    + record(0, SYNC),
    "two_controls_interleaved": layout(True, True)
    + record(0, WAIT, u32(4))
    + record(1, KILL, u32(4))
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
    + record(0, UI, u32(FIRST_WINDOW)),
    "absurd_clock": layout(True)
    + record(0, ADVANCE, struct.pack("<Q", 0xFFFFFFFFFFFFFFFF))
    + record(0, SET_TIME, struct.pack("<q", -(2**63))),
    "device_hello_checks": layout(False, True, greet=False)
    + record(0, DEVICE_HELLO, u32(1, OWN_PROCESS + 4, 0))
    + record(1, HELLO, u32(1))
    + record(0, SLEEP, u32(40000))
    + record(1, STATUS),
    "unknown_and_truncated": layout(True, False)
    + record(0, 0x7777)
    + record(0, ADVANCE, b"\x01\x02")
    + record(1, 0x0001, b"\x01"),
    "second_request_while_held": layout(True)
    + record(0, WAIT, u32(4))
    + record(0, STATUS),
    "sleep_until_advanced": layout(False, True)
    + record(0, SLEEP, u32(40000))
    + record(1, ADVANCE, struct.pack("<Q", 39000))
    + record(1, ADVANCE, struct.pack("<Q", 1000))
    + record(0, GET_TIME),
    "window_timer_and_messages": layout(False, False, True)
    + record(0, CREATE_WINDOW, create_window("one"))
    + record(0, SHOW_WINDOW, u32(FIRST_WINDOW, 5))
    + record(0, SET_TIMER, u32(FIRST_WINDOW, 1, 100))
    + record(1, POST, u32(FIRST_WINDOW, 0x400, 1, 2))
    + record(2, ADVANCE, struct.pack("<Q", 250))
    + record(0, GET_MESSAGE, get_message(True))
    + record(1, SEND, u32(FIRST_WINDOW, 0x401, 3, 4))
    + record(0, GET_MESSAGE, get_message(True))
    + record(2, TAP, struct.pack("<ii", 20, 20)),
    "mutex_between_threads": layout(False, False)
    + record(0, CREATE_MUTEX, u16string("fuzz") + b"\x01")
    + record(1, CREATE_MUTEX, u16string("fuzz") + b"\x00")
    + record(1, WAIT_OBJECT, bytes([0]) + u32(1, 1000))
    + record(0, RELEASE_MUTEX, u32(1)),
    "terminate_own_process": layout(False, True)
    + record(0, REGISTER_THREAD)
    + record(0, TERMINATE, u32(OWN_PROCESS, 3))
    + record(1, PROCESSES)
    + record(1, KILL, u32(OWN_PROCESS))
    + record(0, EXIT_CODE, u32(OWN_PROCESS)),
    "hard_reboot_from_a_program": layout(False, True)
    + record(0, CLEAN_REBOOT)
    + record(0, REBOOT)
    + record(1, STATUS)
    + record(1, RESET, b"\x00"),
    "power_sound_and_led": layout(False, True)
    + record(0, POWER_STATUS, b"\x01")
    + record(0, MEMORY_STATUS)
    + record(1, POWER, b"\x00")
    + record(0, SET_POWER_STATE, u16string("on") + u32(0x10000, 4))
    + record(0, PLAY_SOUND, u16string("\\Windows\\missing.wav"))
    + record(0, SET_LED, u32(1, 1))
    + record(1, BATTERY, b"\x05"),
    "wakeups_and_notifications": layout(False, True)
    + record(0, RUN_AT_EVENT, u16string("\\Windows\\fuzzer.exe") + u32(11))
    + record(0, RUN_AT_TIME, u16string("\\Windows\\fuzzer.exe") + b"\x01" + struct.pack("<q", 1199178060000))
    + record(1, ALARM, struct.pack("<q", 1199178000000) + u16string("due") + u16string("CALENDAR.EXE"))
    + record(1, POWER, b"\x02")
    + record(0, NOTIFICATION_HANDLES)
    + record(0, NOTIFICATION, u32(1)),
    "snapshots_and_modules": layout(False)
    + record(0, REPORT_MODULE, u16string("\\Windows\\fuzz.dll") + b"\x01")
    + record(0, SNAPSHOT_PROCESSES)
    + record(0, SNAPSHOT_MODULES, u32(OWN_PROCESS)),
    "shutdown_midway": layout(True, False)
    + record(1, SLEEP, u32(1000))
    + record(0, SHUTDOWN)
    + record(1, GET_TIME),
}
folder = pathlib.Path(__file__).parent / "corpus"
folder.mkdir(exist_ok=True)
for name, data in seeds.items():
    (folder / name).write_bytes(data)
