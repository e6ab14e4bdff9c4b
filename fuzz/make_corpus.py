#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_calculate_aim into fuzz/corpus/ and its
dictionary of number fragments into fuzz/aim.dict.

Input format of the fuzz target:
  byte 0      method: 0 = StandardSlope, 1 = RequiredReach (only the low bit counts)
  byte 1      default locale: 0 = zh_CN, 1 = C, 2 = de_DE, 3 = en_US, 4 = ar_EG,
              5 = fa_IR (modulo 6)
  bytes 2..   distance, height and reach as UTF-16LE code units, separated by
              the unit 0xFFFF (bytes FF FF); the reach takes the rest.

Run it again after changing the seeds or the words below; it replaces the whole
corpus folder and the dictionary.
"""

import pathlib
import shutil
import struct

STANDARD_SLOPE, REQUIRED_REACH = 0, 1
ZH_CN, C, DE_DE, EN_US, AR_EG, FA_IR = 0, 1, 2, 3, 4, 5

SEPARATOR = b"\xff\xff"

# name: (method, locale, distance, height, reach)
SEEDS = {
    "standard_1520_80": (STANDARD_SLOPE, ZH_CN, "1520", "80", ""),  # 70 and 12160
    "reach_1000_70_5000": (REQUIRED_REACH, ZH_CN, "1000", "70", "5000"),  # 56
    # D x H rounded to double before the division: -20.739304799999999, where
    # one rounding gives ...992 (extended) or ...985 (double).
    "reach_product_rounded_twice": (REQUIRED_REACH, C, "6275.48", "81.30", "5000"),
    "empty_all": (STANDARD_SLOPE, ZH_CN, "", "", ""),
    "empty_height": (REQUIRED_REACH, ZH_CN, "1520", "", "5000"),
    "height_1e308": (STANDARD_SLOPE, C, "1520", "1e308", ""),  # reach beyond double range
    "reach_product_1e308": (REQUIRED_REACH, C, "1e308", "1e308", "1"),
    "height_nan": (STANDARD_SLOPE, EN_US, "1520", "nan", ""),
    "distance_inf": (REQUIRED_REACH, EN_US, "inf", "80", "5000"),
    "full_width": (STANDARD_SLOPE, ZH_CN, "\uff11\uff15\uff12\uff10", "\uff18\uff10", ""),
    "ideographic_space": (STANDARD_SLOPE, ZH_CN, "\u30001520\u3000", " 80 ", ""),
    "group_en": (STANDARD_SLOPE, EN_US, "1,520", "80", ""),
    "group_de": (STANDARD_SLOPE, DE_DE, "1.520", "80", ""),
    "decimal_de": (REQUIRED_REACH, DE_DE, "1520", "65,5", "4990,5"),
    "reach_zero": (REQUIRED_REACH, ZH_CN, "1520", "80", "0"),
    "reach_zero_over_zero": (REQUIRED_REACH, C, "0", "0", "0"),
    "negative_zero": (STANDARD_SLOPE, C, "0", "-0", ""),
    "subnormal": (REQUIRED_REACH, C, "4.9e-324", "5e-324", "1e308"),
    "marks_nul_surrogate": (REQUIRED_REACH, EN_US, "\u200f1520", "80\0", "\ud800"),
    # Arabic-Indic digits and decimal separator, Persian digits.
    "arabic_1520_65_5": (STANDARD_SLOPE, AR_EG, "\u0661\u0665\u0662\u0660", "\u0666\u0665\u066b\u0665", ""),
    "persian_1000_70_5000": (REQUIRED_REACH, FA_IR, "\u06f1\u06f0\u06f0\u06f0", "\u06f7\u06f0", "\u06f5\u06f0\u06f0\u06f0"),
    # Past the long-text length: 1520 and a thousand zero-width spaces.
    "long_zero_width": (STANDARD_SLOPE, ZH_CN, "1520" + "\u200b" * 1000, "80", ""),
}

# Fragments of numbers and of the texts around them, for the fuzzer to splice
# into the UTF-16 fields.
WORDS = [
    "0", "1", "5", "9", "-", "+", ".", ",", "e", "E", "e+", "e-",
    "e308", "e-308", "e-324", "1.79769e+308", "1.7976931348623157e308",
    "5e-324", "760", "inf", "nan", "Infinity",
    "\uff10", "\uff19", "\uff0d", "\uff0e", "\uff0c", "\uff45",  # full-width 0 9 - . , e
    "\u3000", " ", "\t", "\u00a0", "\u200f", "\u202e", "\u2212",
    "\u00b2", "\u0660", "\u0669", "\u066b", "\u06f0", "\u06f9", "\u200b", "\u061c",
    "\ud800", "\udc00", "\0",
]


def encode(text):
    # surrogatepass lets a lone surrogate through as one raw unit.
    return text.encode("utf-16-le", "surrogatepass")


def seed(method, locale, distance, height, reach):
    return (
        struct.pack("BB", method, locale)
        + encode(distance)
        + SEPARATOR
        + encode(height)
        + SEPARATOR
        + encode(reach)
    )


def dictionary_line(units):
    value = "".join(f"\\x{byte:02x}" for byte in units)
    return f'"{value}"\n'


def main():
    here = pathlib.Path(__file__).resolve().parent
    corpus = here / "corpus"
    if corpus.exists():
        shutil.rmtree(corpus)
    corpus.mkdir()
    for name, fields in SEEDS.items():
        (corpus / name).write_bytes(seed(*fields))
    words = [SEPARATOR] + [encode(word) for word in WORDS]
    with open(here / "aim.dict", "w", encoding="ascii") as dictionary:
        dictionary.write("# Written by make_corpus.py: number fragments as UTF-16LE units.\n")
        dictionary.writelines(dictionary_line(word) for word in words)
    print(f"wrote {len(SEEDS)} seeds to {corpus} and {len(words)} words to {here / 'aim.dict'}")


if __name__ == "__main__":
    main()
