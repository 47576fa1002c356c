#!/usr/bin/python3
"""datetime peer of the FBX date-time tests.

Reads one case a line (file given as the argument):
    day month year hour minute second millisecond library-text
(library-text is the library's own printing, "-" for none) and prints one
line a case:
    1 <text> <read-back>   when datetime accepts the fields: the day-first
                           text "dd/mm/yyyy hh:mm:ss.mmm" cut from datetime's
                           own ISO form, then the ISO form of the library
                           text as strptime reads it ("-" when it cannot)
    0                      when datetime refuses them
"""
import datetime
import sys


def main():
    with open(sys.argv[1]) as cases:
        for line in cases:
            words = line.split(None, 7)
            if len(words) < 8:
                continue
            d, mo, y, h, mi, s, ms = (int(w) for w in words[:7])
            library = words[7].strip()
            try:
                value = datetime.datetime(y, mo, d, h, mi, s, ms * 1000)
            except ValueError:
                print(0)
                continue
            iso = value.isoformat(sep=" ", timespec="milliseconds")  # yyyy-mm-dd hh:mm:ss.mmm
            date, time = iso.split(" ")
            year, month, day = date.split("-")
            try:
                back = datetime.datetime.strptime(library, "%d/%m/%Y %H:%M:%S.%f")
                read = back.isoformat(sep="T", timespec="milliseconds")
            except ValueError:
                read = "-"
            print(1, f"{day}/{month}/{year}", time, read)


main()
