#!/usr/bin/env python3
"""Makes fixture_reads.corpus from a log of the reads the test suite made.

The log is a run of records, each a 32-bit little-endian length followed by that many bytes:
the class name, the format (xml, json or mma), the flag (0 or 1) and the text, the first three
ended by a NUL. It comes from a build whose outermost readers append a record to the file that
OVK_CAPTURE_READS names, while `ctest` runs the whole suite.

Duplicate reads are dropped, and so are texts over 64 KB and texts nesting deeper than 100
levels as XML elements or JSON values. Each text is written once with all its reads, the texts
ordered by their first reader's class and then by their bytes, so the same log always gives
the same file.

Usage: build_fixture_corpus.py LOG OUTPUT
"""

import struct
import sys

MAX_BYTES = 64 * 1024
MAX_DEPTH = 100


def records(data: bytes):
    at = 0
    while at < len(data):
        (n,) = struct.unpack_from("<I", data, at)
        cls, fmt, flag, text = data[at + 4:at + 4 + n].split(b"\0", 3)
        yield cls.decode(), fmt.decode(), flag.decode(), text
        at += 4 + n


def xml_depth(t: bytes) -> int:
    """The deepest nesting of start tags, markup that holds no elements passed over."""
    depth = deepest = i = 0
    while (i := t.find(b"<", i)) >= 0:
        for opening, closing in ((b"<!--", b"-->"), (b"<![CDATA[", b"]]>"), (b"<?", b"?>"), (b"<!", b">")):
            if t.startswith(opening, i):
                end = t.find(closing, i)
                i = len(t) if end < 0 else end + len(closing)
                break
        else:
            j, quote = i + 1, None
            while j < len(t) and (quote or t[j] != ord(">")):
                if quote and t[j] == quote:
                    quote = None
                elif not quote and t[j] in b"\"'":
                    quote = t[j]
                j += 1
            if t.startswith(b"</", i):
                depth -= 1
            elif t[j - 1:j] != b"/":
                depth += 1
                deepest = max(deepest, depth)
            i = j
    return deepest


def json_depth(t: bytes) -> int:
    depth = deepest = 0
    in_string = escaped = False
    for ch in t:
        if in_string:
            if escaped:
                escaped = False
            elif ch == ord("\\"):
                escaped = True
            elif ch == ord('"'):
                in_string = False
        elif ch == ord('"'):
            in_string = True
        elif ch in b"[{":
            depth += 1
            deepest = max(deepest, depth)
        elif ch in b"]}":
            depth -= 1
    return deepest


def main(log: str, output: str) -> None:
    reads: dict[bytes, set[tuple[str, str, str]]] = {}
    for cls, fmt, flag, text in records(open(log, "rb").read()):
        reads.setdefault(text, set()).add((cls, fmt, flag))
    kept = {t: sorted(r) for t, r in reads.items()
            if len(t) <= MAX_BYTES and max(xml_depth(t), json_depth(t)) <= MAX_DEPTH}
    with open(output, "wb") as out:
        out.write(b"ovk-reads 1\n")
        for text in sorted(kept, key=lambda t: (kept[t][0][0], t)):
            out.write(b"text %d\n" % len(text) + text + b"\n")
            for cls, fmt, flag in kept[text]:
                out.write(f"read {cls} {fmt} {flag}\n".encode())
    n = sum(len(r) for r in kept.values())
    print(f"{len(kept)} texts, {n} reads kept of {sum(len(r) for r in reads.values())}", file=sys.stderr)


if __name__ == "__main__":
    main(*sys.argv[1:])
