#!/usr/bin/python3
"""Writes full-size published classifier tables for the classifier benchmark
with python3-dbf: KLADR.DBF, STREET.DBF, SOCRBASE.DBF in OUT.

  kladr_gen.py OUT [SCALE]

SCALE (default 1) multiplies the counts: 89 regions, 2,000 districts, 1,100
towns, 197,000 settlements, 1,000,000 streets, 5 % historic on top; names
of settlements repeat across regions, names are in mixed case.  Seeded: the
same SCALE writes the same tables.  The first town gets 4,000 streets, the
first settlement 2.
"""
import random
import sys

import dbf

out = sys.argv[1]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
rng = random.Random(20261221)

SYL = ["ка", "ло", "ми", "но", "ра", "сто", "ве", "ду", "зо", "ре", "тя", "бо", "ши", "ле", "ва", "го"]
ENDS = ["во", "ка", "ное", "ино", "ск", "ево", "ье", "цы"]


def name(k):
    r = random.Random(k)
    n = "".join(r.choice(SYL) for _ in range(r.randint(1, 3))) + r.choice(ENDS)
    return n[0].upper() + n[1:]


def n_of(count):
    return max(1, int(count * scale))


regions = 89
districts = n_of(2000)
towns = n_of(1100)
settlements = n_of(197000)
streets = n_of(1000000)

fields = "NAME C(40); SOCR C(10); CODE C(%d); INDEX C(6); GNINMB C(4); OCATD C(11)"
kladr = dbf.Table(out + "/KLADR.DBF", fields % 13, dbf_type="db3", codepage="cp866")
kladr.open(dbf.READ_WRITE)
street = dbf.Table(out + "/STREET.DBF", fields % 17, dbf_type="db3", codepage="cp866")
street.open(dbf.READ_WRITE)


def place(table, nm, socr, code, historic=True):
    table.append((nm, socr, code + "00", "%06d" % rng.randint(100000, 999999), "6901", "28401000000"))
    if historic and rng.random() < 0.05:
        table.append((nm + " стар", socr, code + rng.choice(["51", "99"]), "", "", ""))


for r in range(1, regions + 1):
    place(kladr, "Регион %d" % r, "Обл", "%02d000000000" % r, False)
dist_codes = []
for d in range(districts):
    r = d % regions + 1
    code = "%02d%03d000000" % (r, d // regions + 1)
    dist_codes.append(code)
    place(kladr, name(100000 + d) + "ский", "р-н", code)
owners = []  # towns and settlements that streets belong to
for t in range(towns):
    if t % 3 == 0:
        code = "%02d000%03d000" % (t % regions + 1, t // regions + 1)
    else:
        dc = dist_codes[t % len(dist_codes)]
        code = dc[:5] + "%03d000" % (t // len(dist_codes) + 1)
    owners.append(code)
    place(kladr, name(200000 + t), "г", code)
for s in range(settlements):
    dc = dist_codes[s % len(dist_codes)]
    code = dc[:5] + "000" + "%03d" % (s // len(dist_codes) + 1)
    owners.append(code)
    place(kladr, name(s % 20000), "д", code)  # names repeat across regions

# The first town 4,000 streets, the first settlement 2, the rest spread.
left = streets - 4000 - 2
per_owner = {owners[0]: 4000, owners[towns]: 2}
others = [o for o in owners if o not in per_owner]
for i in range(left):
    o = others[i % len(others)]
    per_owner[o] = per_owner.get(o, 0) + 1
for o, n in per_owner.items():
    for k in range(1, min(n, 9999) + 1):
        place(street, name(300000 + k) + " улица" if k % 7 else "Н(" + name(k) + ")", "ул", o + "%04d" % k)
kladr.close()
street.close()

socr = dbf.Table(out + "/SOCRBASE.DBF", "LEVEL C(5); SCNAME C(10); SOCRNAME C(29); KOD_T_ST C(3)",
                 dbf_type="db3", codepage="cp866")
socr.open(dbf.READ_WRITE)
for row in [("1", "Обл", "Область", "105"), ("2", "р-н", "Район", "201"), ("3", "г", "Город", "301"),
            ("4", "д", "Деревня", "405"), ("5", "ул", "Улица", "529")]:
    socr.append(row)
socr.close()
