#!/usr/bin/env python3
"""Writes the seed corpus of the wave-file fuzz target: small playable files of each sample
format, one with a chunk before the format, and a few broken ones to start from."""
import pathlib
import struct


def wave(channels=1, rate=8000, bits=8, frames=8, tag=1, before=b"", riff_extra=0, cut=0):
    align = channels * bits // 8
    fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, tag, channels, rate, rate * align, align, bits)
    data = bytes([0x80]) * (frames * align)
    body = b"WAVE" + before + fmt + struct.pack("<4sI", b"data", len(data)) + data
    file = struct.pack("<4sI", b"RIFF", len(body) + riff_extra) + body
    return file[: len(file) - cut] if cut else file


seeds = {
    "mono-8bit": wave(),
    "stereo-16bit": wave(channels=2, bits=16, rate=44100),
    "mono-16bit-odd-rate": wave(bits=16, rate=11025, frames=3),
    "list-chunk-first": wave(before=struct.pack("<4sI", b"LIST", 3) + b"abc\0"),
    "no-samples": wave(frames=0),
    "compressed": wave(tag=2),
    "truncated": wave(cut=3),
    "riff-too-long": wave(riff_extra=100),
}

folder = pathlib.Path(__file__).resolve().parent / "corpus"
folder.mkdir(exist_ok=True)
for name, content in seeds.items():
    (folder / name).write_bytes(content)
