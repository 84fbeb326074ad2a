#!/usr/bin/python3
"""Writes dBASE tables with Debian's python3-dbf for the tests.

Reads a JSON list of tables from standard input, each:
  {"path": ..., "type": "db3" | "vfp", "codepage": "cp866" | "cp1251" | ...,
   "fields": "NAME C(20); QTY N(5,0)", "records": [[...], ...],
   "deleted": [record numbers from 1], "mark": byte to put at offset 29,
   "extra": N further street rows of made-up towns (for the larger loads)}
Values: strings, numbers, true/false, null, dates as "YYYY-MM-DD".
"""
import datetime
import json
import sys

import dbf


def value(v, kind):
    if isinstance(v, str) and len(v) == 10 and v[4] == '-' and v[7] == '-' and kind == 'D':
        y, m, d = (int(x) for x in v.split('-'))
        return datetime.date(y, m, d)
    return v


def write(t):
    kinds = [f.strip().split()[1][0] for f in t["fields"].split(';') if f.strip()]
    table = dbf.Table(t["path"], t["fields"], dbf_type=t.get("type", "db3"),
                      codepage=t.get("codepage", "cp866"))
    table.open(dbf.READ_WRITE)
    for row in t.get("records", []):
        table.append(tuple(value(v, k) for v, k in zip(row, kinds)))
    for i in range(t.get("extra", 0)):
        code = "69000%03d000%04d00" % (i // 5000 + 2, i % 5000 + 1000)
        table.append(("Улица %d" % i, "ул", code, "", "", ""))
    for n in t.get("deleted", []):
        dbf.delete(table[n - 1])
    table.close()
    if "mark" in t:
        with open(t["path"], "r+b") as f:
            f.seek(29)
            f.write(bytes([t["mark"]]))


for t in json.load(sys.stdin):
    write(t)
