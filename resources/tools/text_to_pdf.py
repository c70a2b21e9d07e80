#!/usr/bin/env python3
"""Typesets a plain-text guide as a PDF (A4, Helvetica): lines starting with "# " are headings,
an empty line is a paragraph break, lines indented by four spaces are kept as they stand in a
fixed-width face (examples of files), other lines are wrapped to the page width.

usage: text_to_pdf.py guide.txt out.pdf
"""
import sys
import textwrap

PAGE_W, PAGE_H = 595, 842
MARGIN = 56
BODY, HEAD, CODE = 11, 15, 9
CODE_WRAP = 88  # Courier at 9 points across the text width
LEADING = 1.35


def escape(text):
    data = text.encode("latin-1", "replace").decode("latin-1")
    return data.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


# Helvetica's advance widths in thousandths of the size, by kind of character (rounded up, so that
# a line measured with them never runs past the margin).
NARROW = set("iljtf!|.,:;'`()[] /-I")
WIDE = set("mwMW@%")


def char_width(c):
    if c in NARROW:
        return 300
    if c in WIDE:
        return 890
    if c.isupper() or c in "&#_=+<>~":
        return 730
    return 560


def wrap(text, size):
    """Lines of whole words that fit the text width at the size."""
    room = (PAGE_W - 2 * MARGIN) * 1000.0 / size
    lines, line, width = [], "", 0
    for word in text.split():
        w = sum(char_width(c) for c in word)
        gap = char_width(" ") if line else 0
        if line and width + gap + w > room:
            lines.append(line)
            line, width = word, w
        else:
            line, width = (line + " " + word if line else word), width + gap + w
    if line:
        lines.append(line)
    return lines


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
        elif raw.startswith("    "):
            parts = [("F3", CODE, piece) for piece in
                     textwrap.wrap(raw[4:], CODE_WRAP, subsequent_indent="  ", drop_whitespace=False) or [""]]
        else:
            parts = [("F1", BODY, piece) for piece in wrap(raw, BODY)]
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
    fixed = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>")
    kids = []
    for rows in pages:
        stream = "".join("BT /%s %d Tf %d %.1f Td (%s) Tj ET\n" % (f, s, MARGIN, y, escape(t))
                         for f, s, y, t in rows if t).encode("latin-1")
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"endstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                         "/Resources << /Font << /F1 %d 0 R /F2 %d 0 R /F3 %d 0 R >> >> >>"
                         % (pages_obj, PAGE_W, PAGE_H, content, regular, bold, fixed)).encode()))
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
