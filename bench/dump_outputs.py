#!/usr/bin/python3
"""Writes each workbook under SRC as text under DST (same relative path, ".txt" appended):
sheet names, then per sheet its column widths, row heights, merged cells and every cell that has a
value or a number format, with the value, its type and its number format. Nothing time-dependent
(the workbook's creation time, its author) is written, so two runs of one program compare equal.
    dump_outputs.py SRC DST
"""
import datetime
import json
import os
import sys

import openpyxl


def value_text(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        return repr(v)  # the shortest text that reads back as the same double
    if isinstance(v, (int,)):
        return str(v)
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return json.dumps(str(v), ensure_ascii=False)


def dump(path, out):
    wb = openpyxl.load_workbook(path)  # formulas as written, not cached values
    out.write("sheets: %s\n" % json.dumps(wb.sheetnames, ensure_ascii=False))
    for ws in wb.worksheets:
        out.write("\n== sheet %s (%s)\n" % (json.dumps(ws.title, ensure_ascii=False), ws.dimensions))
        if ws.freeze_panes:
            out.write("freeze: %s\n" % ws.freeze_panes)
        out.write("orientation: %s fit: %s/%s\n" % (ws.page_setup.orientation, ws.page_setup.fitToWidth,
                                                      ws.page_setup.fitToHeight))
        for key, d in sorted(ws.column_dimensions.items(), key=lambda kv: (kv[1].min or 0, kv[0])):
            if d.customWidth or d.hidden:
                out.write("column %s %s-%s width=%r hidden=%s\n" % (key, d.min, d.max, d.width, d.hidden))
        for r, d in sorted(ws.row_dimensions.items()):
            if d.ht is not None or d.hidden:
                out.write("row %d height=%r hidden=%s\n" % (r, d.ht, d.hidden))
        for rng in sorted(str(m) for m in ws.merged_cells.ranges):
            out.write("merged %s\n" % rng)
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and c.number_format == "General":
                    continue
                out.write("%s\t%s\t%s\t%s\n" % (c.coordinate, c.data_type, json.dumps(c.number_format, ensure_ascii=False),
                                                "" if c.value is None else value_text(c.value)))


def main():
    src, dst = sys.argv[1], sys.argv[2]
    for base, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(".xlsx"):
                continue
            rel = os.path.relpath(os.path.join(base, name), src)
            target = os.path.join(dst, rel + ".txt")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "w", encoding="utf-8") as out:
                try:
                    dump(os.path.join(base, name), out)
                except Exception as e:  # a broken workbook is a finding, not the end of the run
                    out.write("unreadable workbook: %s: %s\n" % (type(e).__name__, e))


if __name__ == "__main__":
    main()
