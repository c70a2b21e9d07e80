#!/usr/bin/env python3
"""Typesets a plain-text guide as a PDF (A4, Helvetica): lines starting with "# " are headings,
an empty line is a paragraph break, other lines are wrapped to the page width.

usage: text_to_pdf.py guide.txt out.pdf
"""
import sys
import textwrap

PAGE_W, PAGE_H = 595, 842
MARGIN = 56
BODY, HEAD = 11, 15
LEADING = 1.35
WRAP = 92


def escape(text):
    data = text.encode("latin-1", "replace").decode("latin-1")
    return data.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def layout(lines):
    """Pages of (font, size, text) rows."""
    pages, rows, y = [], [], PAGE_H - MARGIN
    for raw in lines:
        raw = raw.rstrip("\n")
        if raw.startswith("# "):
            parts = [("F2", HEAD, raw[2:])]
            if rows:
                y -= BODY * 0.6
        elif not raw.strip():
            parts = [("F1", BODY, "")]
        else:
            parts = [("F1", BODY, piece) for piece in textwrap.wrap(raw, WRAP)]
        for font, size, text in parts:
            step = size * LEADING
            if y - step < MARGIN:
                pages.append(rows)
                rows, y = [], PAGE_H - MARGIN
            y -= step
            rows.append((font, size, y, text))
    pages.append(rows)
    return pages


def write_pdf(pages, out):
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages_obj = add(None)
    regular = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    bold = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    kids = []
    for rows in pages:
        stream = "".join("BT /%s %d Tf %d %.1f Td (%s) Tj ET\n" % (f, s, MARGIN, y, escape(t))
                         for f, s, y, t in rows if t).encode("latin-1")
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"endstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                         "/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                         % (pages_obj, PAGE_W, PAGE_H, content, regular, bold)).encode()))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages_obj
    objects[pages_obj - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                              % (" ".join("%d 0 R" % k for k in kids), len(kids))).encode()
    data = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        data += b"%010d 00000 n \n" % offset
    data += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    with open(out, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        write_pdf(layout(f.readlines()), sys.argv[2])


if __name__ == "__main__":
    main()
