#!/usr/bin/python3
"""The peer the converter's speed is measured against: pandas reading a
copied IMCCE page (the table bench/make-table writes) and doing the same
conversions the converter does, then writing the rows as text.

  - t: days since the first row, from the ISO date-times;
  - RA (h:m:s) into degrees, DEC (d°m's") into degrees;
  - every other column as it stands;
  - each row's date as French text ("01 janv. 2024").

Usage: pandas_reader.py PAGE > rows.txt
"""
import io
import sys

import pandas as pd

MONTHS = ["janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."]


def main(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    heading = next(i for i, line in enumerate(lines) if line.startswith("Date\t"))
    table = pd.read_csv(io.StringIO("\n".join(lines[heading + 2:])), sep="\t", header=None,
                        names=lines[heading].split("\t"), dtype=str, keep_default_na=False)
    table = table[table["Date"].str.match(r"\d").fillna(False)]

    when = pd.to_datetime(table["Date"], format="%Y-%m-%dT%H:%M:%S.%f")
    out = pd.DataFrame()
    out["t"] = (when - when.iloc[0]) / pd.Timedelta(days=1)

    ra = table["RA"].str.split(":", expand=True).astype(float)
    out["α"] = (ra[0] + ra[1] / 60 + ra[2] / 3600) * 15

    dec = table["DEC"].str.extract(r"([+-]?)(\d+)°(\d+)'([\d.]+)\"")
    degrees = dec[1].astype(float) + dec[2].astype(float) / 60 + dec[3].astype(float) / 3600
    out["δ"] = degrees.where(dec[0] != "-", -degrees)

    for name in table.columns[3:]:
        out[name] = table[name]
    out["Date"] = (when.dt.strftime("%d ") + when.dt.month.map(lambda m: MONTHS[m - 1]) +
                   when.dt.strftime(" %Y"))
    out.to_csv(sys.stdout, sep="\t", index=False, float_format="%.15g", lineterminator="\r\n")


if __name__ == "__main__":
    main(sys.argv[1])
