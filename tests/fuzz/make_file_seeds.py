#!/usr/bin/env python3
"""Writes the file readers' corpus: WAV, AIFF and FLAC files, sound and unusual or broken as
other programs and damaged copies leave them. The render tests run velmo-render on each and the
file fuzzer starts from them. Every file that holds audio holds the same audio, reference.wav's:
50 ms of stereo tones at 48 kHz on a grid of 1/64 of full scale, so that every depth from 7 bits
up holds it exactly. FLAC cases are made with sox (through libFLAC) and then edited."""
import math
import pathlib
import struct
import subprocess
import sys
import tempfile

RATE, FRAMES, CHANNELS = 48000, 2400, 2


def reference_values():
    """16-bit values, multiples of 512, frame by frame."""
    values = []
    for i in range(FRAMES):
        for ch in range(CHANNELS):
            hz = 440.0 if ch == 0 else 1000.0
            values.append(512 * round(40 * math.sin(2 * math.pi * hz * i / RATE + ch)))
    return values


def pcm(bits, little=True, unsigned_bytes=False):
    """The reference in `bits`-bit samples, left-justified in whole bytes."""
    width = (bits + 7) // 8
    out = bytearray()
    for v in reference_values():
        value = v << (8 * width - 16) if width >= 2 else v >> 8
        if unsigned_bytes:
            value += 128
        out += (value & ((1 << (8 * width)) - 1)).to_bytes(width, "little" if little else "big")
    return bytes(out)


def floats64(little):
    return b"".join(struct.pack("<d" if little else ">d", v / 32768.0) for v in reference_values())


def beyond_float(samples):
    out = bytearray(samples)
    for k, v in enumerate((1e300, -1e300, sys.float_info.max, -4e38)):
        out[8 * (100 + k) : 8 * (101 + k)] = struct.pack("<d", v)
    return bytes(out)


def chunk(cid, data, big=False, size=None, pad=True):
    size = len(data) if size is None else size
    out = cid + struct.pack(">I" if big else "<I", size) + data
    return out + (b"\0" if pad and len(data) % 2 else b"")


def riff(*chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


def fmt(bits=16, tag=1, block_align=None, channels=CHANNELS):
    width = (bits + 7) // 8
    align = channels * width if block_align is None else block_align
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, RATE, RATE * align, align, bits))


def form(kind, *chunks, size=None):
    body = kind + b"".join(chunks)
    return b"FORM" + struct.pack(">I", len(body) if size is None else size) + body


def extended80(value):
    exponent = 16383 + int(math.floor(math.log2(value)))
    mantissa = int(value * 2 ** (63 - (exponent - 16383)))
    return struct.pack(">HQ", exponent, mantissa)


def comm(bits=16, frames=FRAMES, compression=None):
    data = struct.pack(">hIh", CHANNELS, frames, bits) + extended80(RATE)
    if compression is not None:
        data += compression + b"\x04none\0"
    return chunk(b"COMM", data, big=True)


def ssnd(samples):
    return chunk(b"SSND", struct.pack(">II", 0, 0) + samples, big=True)


def aiff_16():
    return comm(), ssnd(pcm(16, little=False))


def cases():
    data16 = chunk(b"data", pcm(16))
    info = chunk(b"LIST", b"INFO" + chunk(b"INAM", b"Take 3\0\0"))
    list_long = chunk(b"LIST", b"INFO" + chunk(b"INAM", b"Take 3\0\0"), size=len(b"INFO" + chunk(b"INAM", b"Take 3\0\0")) + 2560)
    fver = chunk(b"FVER", struct.pack(">I", 0xA2805140), big=True)
    comment = struct.pack(">IhH", 0, 0, 4) + b"good"
    return {
        "reference.wav": riff(fmt(), data16),
        # Depths that are not whole bytes, stored left-justified in the next whole byte.
        "bits12.wav": riff(fmt(12), chunk(b"data", pcm(12))),
        "bits20.wav": riff(fmt(20), chunk(b"data", pcm(20))),
        "bits7.wav": riff(fmt(7), chunk(b"data", pcm(7, unsigned_bytes=True))),
        "bits12.aiff": form(b"AIFF", comm(12), ssnd(pcm(12, little=False))),
        # Chunks and lengths other programs read past.
        "junk-empty.wav": riff(fmt(), chunk(b"JUNK", b""), data16),
        "fact-empty.wav": riff(fmt(), chunk(b"fact", b""), data16),
        "odd-no-pad.wav": riff(fmt(), chunk(b"abc ", b"xyz", pad=False), data16),
        "list-huge.wav": riff(fmt(), chunk(b"LIST", b"INFO" + chunk(b"INAM", b"Take 3\0\0"), size=0x7FFFFFFF), data16),
        "list-long.wav": riff(fmt(), list_long, data16),
        "fmt-huge.wav": riff(chunk(b"fmt ", fmt()[8:], size=0x7FFFFFFF), data16),
        "riff-20.wav": riff(fmt(), info, data16, size=20),
        "comm-frames-max.aiff": form(b"AIFF", comm(frames=0xFFFFFFFF), ssnd(pcm(16, little=False))),
        "comm-frames-0.aiff": form(b"AIFF", comm(frames=0), ssnd(pcm(16, little=False))),
        "form-10.aiff": form(b"AIFF", *aiff_16(), size=10),
        "odd-no-pad.aiff": form(b"AIFF", comm(), chunk(b"abc ", b"xyz", big=True, pad=False), ssnd(pcm(16, little=False))),
        "fl64.aifc": form(b"AIFC", fver, comm(64, compression=b"fl64"), ssnd(floats64(little=False))),
        # Finite 64-bit samples past a float's range: 1e300, -1e300, the largest double, -4e38.
        "fl64-beyond-float.wav": riff(fmt(64, tag=3), chunk(b"data", beyond_float(floats64(little=True)))),
        "sowt.aifc": form(b"AIFC", fver, comm(16, compression=b"sowt"), ssnd(pcm(16, little=True))),
        # A comment list whose count says more comments than it holds, beside a good name.
        "comt-broken.aiff": form(b"AIFF", comm(), chunk(b"NAME", b"Take 3", big=True),
                                 chunk(b"COMT", struct.pack(">H", 5) + comment, big=True), ssnd(pcm(16, little=False))),
        # What cannot be read: no audio, an encoding that is not read here, a layout that does not add up.
        "no-data.wav": riff(fmt(), info),
        "no-ssnd.aiff": form(b"AIFF", comm()),
        "adpcm.wav": riff(fmt(tag=2), data16),
        "block-align.wav": riff(fmt(block_align=3), data16),
        "ulaw.aifc": form(b"AIFC", fver, comm(16, compression=b"ulaw"), ssnd(pcm(16, little=False))),
        "cut.aiff": form(b"AIFF", *aiff_16())[: 12 + 26 + 16 + FRAMES * 2],
    }


def flac_cases(reference: bytes):
    """The reference as FLAC, then with its STREAMINFO edited."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = pathlib.Path(tmp) / "in.wav"
        wav.write_bytes(reference)
        out = pathlib.Path(tmp) / "in.flac"
        subprocess.run(["sox", str(wav), str(out)], check=True)
        good = out.read_bytes()
    assert good[:4] == b"fLaC" and good[4] & 0x7F == 0, "STREAMINFO comes first"
    packed = struct.unpack(">Q", good[18:26])[0]  # rate 20 bits, channels-1 3, bits-1 5, total 36

    def edited(rate=None, channels=None, bits=None, total=None, md5=None):
        p = packed
        fields = [(44, 20, rate), (41, 3, None if channels is None else channels - 1), (36, 5, None if bits is None else bits - 1), (0, 36, total)]
        for shift, width, value in fields:
            if value is not None:
                p = (p & ~(((1 << width) - 1) << shift)) | (value << shift)
        out = good[:18] + struct.pack(">Q", p) + (good[26:42] if md5 is None else md5) + good[42:]
        return out

    wrong_md5 = bytes(b ^ 0x5A for b in good[26:42])
    return {
        "reference.flac": good,
        "total-huge.flac": edited(total=(1 << 36) - 1),
        "total-1000.flac": edited(total=1000),
        "md5-wrong.flac": edited(md5=wrong_md5),
        "bits24-over-16.flac": edited(bits=24),
        "mono-over-stereo.flac": edited(channels=1),
        "rate-44k1-over-48k.flac": edited(rate=44100),
    }


def main(out: pathlib.Path) -> None:
    out.mkdir(parents=True, exist_ok=True)
    files = cases()
    files.update(flac_cases(files["reference.wav"]))
    for name, data in files.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent / "file-seeds")
