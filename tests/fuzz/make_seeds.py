#!/usr/bin/env python3
"""Writes the state fuzzer's seed corpus: valid and broken state blocks as a host might send."""
import pathlib
import re
import struct
import sys

TABLE = pathlib.Path(__file__).resolve().parents[2] / "source" / "dsp" / "ParameterTable.h"


def parameters():
    """(id, a value other than the default) for every row of the plug-in's parameter table."""
    text = TABLE.read_text()
    rows = re.findall(r"\b(FLOAT|SWITCH) \((\w+), (\w+), \"[^\"]*\"(?:, \"[^\"]*\", ([-\d.f, ]+?),[\s\\]*\")?", text)
    found, switches = [], 0
    for kind, _field, pid, numbers in rows:
        if kind == "FLOAT":
            low, high, default, step = (float(n.rstrip("f")) for n in numbers.split(",")[:4])
            value = low + round((high - low) * 0.3 / step) * step
            found.append((pid, round(value, 3) if value != default else high))
        else:
            found.append((pid, 1 if switches == 0 else 0))
            switches += 1
    if not found:
        sys.exit(f"no parameters found in {TABLE}")
    return found


def block(xml: str, length=None, magic=b"VC2!") -> bytes:
    text = xml.encode("utf-8") + b"\0"
    return magic + struct.pack("<I", len(text) if length is None else length) + text


def block_bytes(xml: bytes) -> bytes:
    return b"VC2!" + struct.pack("<I", len(xml)) + xml + b"\0"


def params(pairs, root="PARAMETERS") -> str:
    children = "".join(f'<PARAM id="{i}" value="{v}"/>' for i, v in pairs)
    return f'<?xml version="1.0" encoding="UTF-8"?> <{root}>{children}</{root}>'


def cint(n: int) -> bytes:
    """An int as the framework's streams write a compressed one: its byte count, then its bytes."""
    body = abs(n).to_bytes((abs(n).bit_length() + 7) // 8, "little")
    return bytes([len(body) | (0x80 if n < 0 else 0)]) + body


def tree(type_name: str, props=b"", num_props=0, children=b"", num_children=0) -> bytes:
    """A binary value tree: type, property count, properties, child count, children."""
    return type_name.encode() + b"\0" + cint(num_props) + props + cint(num_children) + children


BYPASS_ON = b"Bypass\0" + cint(1) + bytes([2])  # a property holding a var of one byte: true


def component_state(state: bytes, private: bytes, size=None) -> bytes:
    """The component state the VST3 wrapper gives its host: the plug-in's block, a zero int64,
    the wrapper's private data (a binary value tree), that data's size and an identifier."""
    size = len(private) if size is None else size
    return state + struct.pack("<q", 0) + private + struct.pack("<Q", size) + b"JUCEPrivateData"


def main(out: pathlib.Path) -> None:
    out.mkdir(parents=True, exist_ok=True)
    full = params(parameters())
    seeds = {
        "full": block(full),
        "partial": block(params([("depth", 12), ("mix", 30)])),
        "no-value": block('<PARAMETERS><PARAM id="depth"/><PARAM id="trim" value="4"/></PARAMETERS>'),
        "other-root": block(params([("depth", 33)], root="SOMETHING")),
        "non-finite": block(params([("depth", "nan"), ("trim", "inf"), ("attack", "-1e999")])),
        "unknown-id": block(params([("nothing", 1), ("depth", 2)])),
        "truncated": block(full)[: len(block(full)) // 2],
        "wrong-magic": block(full, magic=b"VC1!"),
        "zero-length": block(full, length=0),
        "top-bit": block(full, length=0x80000010),
        "eight-bytes": block(full)[:8],
        "raw-xml": full.encode("utf-8"),
        # Not UTF-8 inside an attribute: JUCE's reader used to run past its buffer on this.
        "repeated-attribute": block('<PARAMETERS><PARAM id="lowFocus" value="2" value="40"/></PARAMETERS>'),
        "invalid-utf8": block_bytes(b'<PARAMETERS><PARAM id="d' + b"\xff" * 40 + b'epth"/></PARAMETERS>'),
    }
    # The plug-in's VST3 component states: the wrapper's private data after the plug-in's block.
    partial = seeds["partial"]
    private = tree("JUCEPrivateData", BYPASS_ON, 1)
    seeds.update({
        "private-data-bypass": component_state(partial, private),
        # A size in the trailer beyond the block: the wrapper read (and wrote the size) past it.
        "private-data-beyond-block": struct.pack("<Q", 0x100000) + b"JUCEPrivateData",
        "private-data-size-beyond-state": component_state(partial, private, size=2**64 - 1),
        "private-data-size-leaves-no-zero": partial + struct.pack("<Q", len(partial)) + b"JUCEPrivateData",
        # Counts in the private data's tree far beyond its bytes (each would be reserved first).
        "private-data-many-children": component_state(partial, tree("JUCEPrivateData", num_children=2**31 - 1)),
        "private-data-many-properties": component_state(partial, tree("JUCEPrivateData", num_props=2**31 - 1)),
        "private-data-huge-binary": component_state(
            partial, tree("JUCEPrivateData", b"Bypass\0" + cint(2**31 - 1) + bytes([8]), 1)),
        "private-data-huge-array": component_state(
            partial, tree("JUCEPrivateData", b"Bypass\0" + cint(6) + bytes([7]) + cint(2**31 - 1), 1)),
        # Nesting just past the bound a state's XML may have, plainly and hidden from a scan that
        # would follow the markup less closely than the framework's reader does.
        "nested-past-bound": block("<PARAMETERS>" + "<a>" * 17 + "</a>" * 17 + "</PARAMETERS>"),
        "nested-in-entity-name": block("<PARAMETERS>&" + "<a>" * 17 + ";</PARAMETERS>"),
        "nested-after-closes-in-comment": block("<PARAMETERS><!--" + "</a>" * 17 + "-->" + "<a>" * 17),
        "nested-in-doctype-entity": block('<!DOCTYPE p [<!ENTITY e "' + "<a>" * 17 + '">]><PARAMETERS>&e;</PARAMETERS>'),
        "nested-overlong-brackets": block_bytes(b"<PARAMETERS>" + b"\xc0\xbca>" * 17 + b"</PARAMETERS>"),
        # Values the parameter reads as 0 but no reader takes as a number.
        "value-not-a-number": block(params([("depth", "abc"), ("mix", ""), ("trim", "0x10")])),
        "value-twice": block('<PARAMETERS><PARAM id="depth" value="5"/><PARAM id="depth" value="abc"/></PARAMETERS>'),
    })
    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "seeds"))
