"""Writes ZIP archives byte by byte, so that the tests control every field: each compression method
(Zstandard included), CRC values, names, flags, ZIP64 records, and damage."""
import bz2
import dataclasses
import struct
import zlib

import zstandard


@dataclasses.dataclass
class Entry:
    name: bytes | str
    data: bytes = b""
    method: int = 0          # 0 stored, 8 DEFLATE, 12 bzip2, 93 Zstandard, or any other number
    flags: int = 0
    crc: int | None = None   # None: the data's own CRC-32
    local_signature: int = 0x04034B50
    packed: bytes | None = None  # already compressed content, standing for `size` bytes
    size: int | None = None


def compress(method, data):
    if method == 8:
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        return c.compress(data) + c.flush()
    if method == 12:
        return bz2.compress(data)
    if method == 93:
        return zstandard.ZstdCompressor().compress(data)
    return data


def build(entries, zip64=False, comment=b""):
    out = bytearray()
    central = bytearray()
    for e in entries:
        name = e.name.encode("utf-8") if isinstance(e.name, str) else e.name
        flags = e.flags | (0x0800 if isinstance(e.name, str) and not name.isascii() else 0)
        packed = compress(e.method, e.data) if e.packed is None else e.packed
        size = len(e.data) if e.size is None else e.size
        crc = zlib.crc32(e.data) if e.crc is None else e.crc
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", e.local_signature, 20, flags, e.method, 0, 0, crc,
                           len(packed), size, len(name), 0)
        out += name + packed
        if zip64:
            extra = struct.pack("<HHQQQ", 1, 24, size, len(packed), offset)
            sizes = (0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
        else:
            extra = b""
            sizes = (len(packed), size, offset)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, flags, e.method, 0, 0, crc,
                               sizes[0], sizes[1], len(name), len(extra), 0, 0, 0, 0, sizes[2])
        central += name + extra
    cd_offset = len(out)
    out += central
    count = len(entries)
    if zip64:
        zip64_end = len(out)
        out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(central), cd_offset)
        out += struct.pack("<IIQI", 0x07064B50, 0, zip64_end, 1)
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, len(comment))
    else:
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central), cd_offset, len(comment))
    return bytes(out + comment)
