#!/usr/bin/python3
"""Writes the encoder tables of the legacy Chinese encodings as a C++ source file.

    make-legacy-tables.py CHARMAP-FOLDER OUTPUT.cpp

The tables come from the charmaps that Debian ships (package `locales`, in
/usr/share/i18n/charmaps): GB18030.gz, GBK.gz and BIG5.gz. Both builds (Linux and the Windows
cross build) run this on the build host, so both programs hold the same bytes for every
character; the systems' own converters do not agree with one another.

Per encoding, every code point from U+0080 to U+FFFF that has a one- or two-byte code goes into a
two-level table (256 pages of 256 codes; pages without codes are not stored). GB18030 also gives
every other BMP code point a four-byte code: the charmap lists them one by one, and they are
stored as runs in which code point and four-byte index rise together. The supplementary planes
follow one formula (index 189000 + code point - U+10000), which the charmap is checked against;
the few supplementary characters with a two-byte code are listed apart.
"""

import gzip
import os
import re
import sys

ENTRY = re.compile(r'^(%\s*)?<U([0-9A-Fa-f]{4,8})>(?:\.\.<U([0-9A-Fa-f]{4,8})>)?\s+((?:/x[0-9A-Fa-f]{2})+)')
SUPPLEMENTARY_BASE = 189000


def four_byte_index(code):
    b1, b2, b3, b4 = code
    return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30)


def index_to_four_bytes(index):
    b4 = index % 10
    index //= 10
    b3 = index % 126
    index //= 126
    b2 = index % 10
    b1 = index // 10
    return [0x81 + b1, 0x30 + b2, 0x81 + b3, 0x30 + b4]


def read_charmap(path):
    """(code point, bytes, commented) for each entry of the CHARMAP section, ranges expanded."""
    entries = []
    inside = False
    with gzip.open(path, 'rt', encoding='ascii', errors='replace') as f:
        for line in f:
            if line.startswith('CHARMAP'):
                inside = True
                continue
            if line.startswith('END CHARMAP'):
                break
            if not inside:
                continue
            m = ENTRY.match(line)
            if not m:
                continue
            commented = m.group(1) is not None
            first = int(m.group(2), 16)
            last = int(m.group(3), 16) if m.group(3) else first
            code = [int(x, 16) for x in m.group(4).split('/x')[1:]]
            if line.startswith('%IRREVERSIBLE%'):
                continue  # a code read one way only: the character has another code of its own
            for offset in range(last - first + 1):
                if len(code) == 4:
                    bytes_ = index_to_four_bytes(four_byte_index(code) + offset)
                else:
                    if offset:
                        sys.exit(f'{path}: a range of codes shorter than four bytes')
                    bytes_ = code
                entries.append((first + offset, bytes_, commented))
    return entries


def give_swapped_codes(short, four, supplementary, fallback):
    """Codes for the private-use code points whose two-byte codes the charmap gave to real
    characters (its commented "equivalents"). Such a code point takes the four-byte code that the
    character holding its old two-byte code had before, found from the four-byte codes rising with
    the code point (U+E78D takes the old code of U+FE10, which now holds A6 D9). Where that
    character lies past U+FFFF, whose four-byte codes follow the formula, it keeps the two-byte
    code: GB18030 holds every character, and there is no other code left for it."""
    by_code = {value: cp for cp, value in short.items()}
    by_code.update({value: cp for cp, value in supplementary.items()})
    successors = {}
    for cp, code in fallback.items():
        if cp in short or cp in four:
            continue
        value = code[0] if len(code) == 1 else (code[0] << 8) | code[1]
        holder = by_code.get(value)
        if holder is not None and holder < 0x10000:
            successors[holder] = cp
        else:
            short[cp] = value
    ordered = sorted(four)
    for holder in sorted(successors):
        below = [cp for cp in ordered if cp < holder]
        if not below:
            sys.exit(f'no four-byte code below U+{holder:04X}')
        base = below[-1]
        swapped_between = sum(1 for other in successors if base < other < holder)
        index = four[base] + 1 + swapped_between
        if index in four.values():
            sys.exit(f'the four-byte code for U+{successors[holder]:04X} is taken')
        four[successors[holder]] = index


def build(path, name, four_byte):
    short = {}      # code point -> one- or two-byte code
    four = {}       # BMP code point -> four-byte index
    fallback = {}   # commented equivalents, used only for code points left without a code
    supplementary = {}  # code points past U+FFFF that have a two-byte code
    for cp, code, commented in read_charmap(path):
        if commented:
            if name == 'Gb18030' and len(code) <= 2:
                fallback.setdefault(cp, code)
            continue
        if cp < 0x80:
            if code != [cp]:
                sys.exit(f'{path}: U+{cp:04X} is not ASCII')
            continue
        if len(code) == 4:
            if not four_byte:
                sys.exit(f'{path}: a four-byte code')
            index = four_byte_index(code)
            if cp >= 0x10000:
                if index != SUPPLEMENTARY_BASE + cp - 0x10000:
                    sys.exit(f'{path}: U+{cp:X} breaks the supplementary formula')
                continue
            four.setdefault(cp, index)
        else:
            value = code[0] if len(code) == 1 else (code[0] << 8) | code[1]
            (short if cp < 0x10000 else supplementary).setdefault(cp, value)
    give_swapped_codes(short, four, supplementary, fallback)
    if four_byte:
        missing = [cp for cp in range(0x80, 0x10000)
                   if not 0xD800 <= cp <= 0xDFFF and cp not in short and cp not in four]
        if missing:
            sys.exit(f'{path}: {len(missing)} BMP code points without a code, first U+{missing[0]:04X}')
    return short, four, supplementary


def runs_of(four):
    runs = []
    for cp in sorted(four):
        index = four[cp]
        if runs and runs[-1][1] + 1 == cp and runs[-1][2] + (cp - runs[-1][0]) == index:
            runs[-1][1] = cp
        else:
            runs.append([cp, cp, index])
    return runs


def emit(out, name, short, four, supplementary):
    pages = sorted({cp >> 8 for cp in short})
    page_of = [0xFFFF] * 256
    for n, page in enumerate(pages):
        page_of[page] = n
    out.write(f'const std::uint16_t k{name}PageOf[256] = {{\n')
    for i in range(0, 256, 16):
        out.write('    ' + ', '.join(f'0x{v:04X}' for v in page_of[i:i + 16]) + ',\n')
    out.write('};\n')
    out.write(f'const std::uint16_t k{name}Codes[{len(pages) * 256}] = {{\n')
    for page in pages:
        for i in range(0, 256, 16):
            row = [short.get((page << 8) | (i + k), 0) for k in range(16)]
            out.write('    ' + ', '.join(f'0x{v:04X}' for v in row) + ',\n')
    out.write('};\n')
    runs = runs_of(four)
    out.write(f'const FourByteRun k{name}Runs[{max(len(runs), 1)}] = {{\n')
    for first, last, index in runs:
        out.write(f'    {{0x{first:04X}, 0x{last:04X}, {index}}},\n')
    if not runs:
        out.write('    {0, 0, 0},\n')
    out.write('};\n')
    out.write(f'const SupplementaryCode k{name}Supplementary[{max(len(supplementary), 1)}] = {{\n')
    for cp in sorted(supplementary):
        out.write(f'    {{0x{cp:05X}, 0x{supplementary[cp]:04X}}},\n')
    if not supplementary:
        out.write('    {0, 0},\n')
    out.write('};\n')
    out.write(f'const LegacyTable k{name}Table = {{k{name}PageOf, k{name}Codes, k{name}Runs, {len(runs)}, '
              f'k{name}Supplementary, {len(supplementary)}}};\n\n')


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make-legacy-tables.py CHARMAP-FOLDER OUTPUT.cpp')
    folder, output = sys.argv[1], sys.argv[2]
    tables = [('Gb18030', 'GB18030.gz', True), ('Gbk', 'GBK.gz', False), ('Big5', 'BIG5.gz', False)]
    temporary = output + '.new'
    with open(temporary, 'w', encoding='ascii') as out:
        out.write('// Generated by text/make-legacy-tables.py from the charmaps of Debian\'s locales package.\n')
        out.write('#include "text/LegacyTables.h"\n\n')
        for name, file, four_byte in tables:
            short, four, supplementary = build(os.path.join(folder, file), name, four_byte)
            emit(out, name, short, four, supplementary)
        out.write('const LegacyTable& LegacyTableOf(LegacyCharset charset) {\n')
        out.write('    switch (charset) {\n')
        out.write('        case LegacyCharset::Gbk: return kGbkTable;\n')
        out.write('        case LegacyCharset::Big5: return kBig5Table;\n')
        out.write('        case LegacyCharset::Gb18030: break;\n')
        out.write('    }\n')
        out.write('    return kGb18030Table;\n')
        out.write('}\n')
    os.replace(temporary, output)


if __name__ == '__main__':
    main()
