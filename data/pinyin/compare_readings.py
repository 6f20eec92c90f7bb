#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares rules/pinyin_table_data.inc with two independent reading sources (optional check).

- Unihan kMandarin (Debian package unicode-data): the most customary reading of a character.
- Rime pinyin_simp (Debian package rime-data-pinyin-simp): readings with usage counts; the
  reading with the highest count is compared.

Neither is needed to build or to regenerate the table. Usage:
    python3 data/pinyin/compare_readings.py
"""

import bz2
import collections
import pathlib
import re
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parents[2]
UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"
PINYIN_SIMP = "/usr/share/rime-data/pinyin_simp.dict.yaml"


def toneless(reading):
    decomposed = unicodedata.normalize("NFD", reading).replace("u\u0308", "v")
    return "".join(c for c in decomposed if not unicodedata.combining(c)).lower()


def load_table():
    text = (ROOT / "rules" / "pinyin_table_data.inc").read_text(encoding="utf-8")
    return {int(m.group(1), 16): m.group(2) for m in re.finditer(r'\{0x([0-9A-F]{4}), "([a-z]+)"\}', text)}


def load_unihan():
    readings = {}
    with bz2.open(UNIHAN, "rt", encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[1] == "kMandarin":
                readings[int(fields[0][2:], 16)] = toneless(fields[2].split()[0])
    return readings


def load_pinyin_simp():
    counts = collections.defaultdict(list)
    in_body = False
    with open(PINYIN_SIMP, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("..."):
                in_body = True
                continue
            fields = line.rstrip("\n").split("\t")
            if not in_body or line.startswith("#") or len(fields) < 2 or len(fields[0]) != 1:
                continue
            count = float(fields[2]) if len(fields) > 2 and fields[2].strip() else 0.0
            counts[ord(fields[0])].append((count, fields[1].replace("ü", "v")))
    return counts


def main():
    table = load_table()
    unihan = load_unihan()
    differ = [cp for cp in table if cp in unihan and unihan[cp] != table[cp]]
    covered = sum(cp in unihan for cp in table)
    print(f"Unihan kMandarin: {covered - len(differ)} of {len(table)} agree ({covered} covered)")
    for cp in differ:
        print(f"  {chr(cp)} U+{cp:04X}: table {table[cp]}, Unihan {unihan[cp]}")

    simp = load_pinyin_simp()
    covered = [cp for cp in table if cp in simp]
    top = sum(max(simp[cp], key=lambda item: item[0])[1] == table[cp] for cp in covered)
    listed = sum(table[cp] in {r for _, r in simp[cp]} for cp in covered)
    print(f"Rime pinyin_simp: {len(covered)} covered; most used reading agrees for {top}, "
          f"table reading among its readings for {listed}")


if __name__ == "__main__":
    main()
