#!/usr/bin/python3
"""Reads the program's exports as a script would, with Debian's own Python.

  read_exports.py json SCHEMA FILE...   each FILE valid against SCHEMA, every
                                        date-time read by datetime.fromisoformat
  read_exports.py csv FILE...           every date-time column read by
                                        datetime.strptime, every number by float

Prints one line per fault and exits 1 when there is any.
"""
import csv
import datetime
import json
import re
import sys

import jsonschema

ISO = re.compile(r"^\d{4}-\d\d-\d\dT")
NUMBERS = {"reduced_jd", "utc_offset_minutes", "star_record", "cycle", "azimuth_deg", "altitude_deg",
           "azimuth_shown", "altitude_shown", "hour_angle_h", "airmass", "elements_reduced_jd",
           "moon_altitude_deg", "moon_illuminated", "moon_distance_deg", "moon_flag", "eclipse_hours",
           "observable_fraction"}


def strings(value):
    if isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)
    elif isinstance(value, str):
        yield value


def read_json(schema_path, paths):
    faults = []
    schema = json.load(open(schema_path, encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    for path in paths:
        document = json.load(open(path, encoding="utf-8"))
        for error in validator.iter_errors(document):
            faults.append(f"{path}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
        for text in strings(document):
            if ISO.match(text):
                try:
                    datetime.datetime.fromisoformat(text)
                except ValueError as error:
                    faults.append(f"{path}: {text}: {error}")
    return faults


def read_csv(paths):
    faults = []
    for path in paths:
        with open(path, newline="", encoding="utf-8") as f:
            for row in csv.DictReader(f):
                for column, text in row.items():
                    if text == "":
                        continue
                    try:
                        if column in ("utc", "local") or column.endswith("_utc"):
                            datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
                        elif column == "night":
                            datetime.date.fromisoformat(text)
                        elif column in NUMBERS:
                            float(text)
                    except ValueError as error:
                        faults.append(f"{path}: {column}: {text}: {error}")
    return faults


def main():
    mode, rest = sys.argv[1], sys.argv[2:]
    faults = read_json(rest[0], rest[1:]) if mode == "json" else read_csv(rest)
    for fault in faults[:50]:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
