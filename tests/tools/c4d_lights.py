#!/usr/bin/env python3
"""Light class data (object type 5102) of Cinema 4D container files, for the
library's peer tests.

Built on c4d_hyperfile and c4d_objects and written from the record layout
alone. A light's class-data chunk 110064 holds, after the type, an int32 and
the name, one flat sequence of values:

  lens 80002 80003 80000 80001 (reals), the reflex count, the glow preset
  (80014), the reflex preset (80015) (int32), lens flags 80007..80010
  (bools), [files before 7500: the glow head], the reflex entries (real
  position, real size, vector colour, int32 shape each), [files before
  7500: the glow groups], then the light's settings (LAYOUT below; items
  marked with a level exist from that chunk level on), then in files from
  7500: the glow record (GLOW), 50000, 70027, [level 5: 1002], [level 6:
  bool profile present, then the profile record].

The glow record: section C (real, real, vector, int32), five groups of B
(bool x 3, int32 x 2, real x 5, vector, int32), five entries of A (real,
real, vector, int32).

Names in the dumps: a parameter id; '!100018' and '!100019' for the two
flags whose parameters answer their negation; '=' followed by the constant
a writer puts there; 'A', 'B', 'C', 'M', 'V' for the old colours and
factors that files before 9420 use; 'drop' for a value read and dropped.

Other modules use light_lines(level, items, version) on the items of a
light's chunk 110064 after its type, int32 and name.

Command line:
  c4d_lights.py dump FILE [VERSION]   one line per light value (see light_lines)
  c4d_lights.py ids                   the parameters of the record, in order: "id kind"
  c4d_lights.py streaks               the 40 entries of reflex presets 14, 15, 16: "VARIANT values"
  c4d_lights.py write-all FOLDER      every fixture, as FOLDER/NAME.c4d
  c4d_lights.py corpus SCENE FOLDER   fuzz inputs: SCENE (a c4d_document input) with lights
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_objects as objects  # noqa: E402


class Error(Exception):
    pass


# The settings after the lens head and the reflex entries: (name, kind, level).
LAYOUT = [
    ('80004', 'real', 0), ('80005', 'real', 0), ('80006', 'real', 0),
    ('80011', 'bool', 0), ('80012', 'bool', 0),
    ('50016', 'real', 0), ('50001', 'real', 0), ('50002', 'real', 0), ('50004', 'real', 0),
    ('50003', 'real', 0),
    ('50005', 'int32', 0), ('50006', 'int32', 0), ('50007', 'int32', 0),
    ('50008', 'bool', 0), ('50009', 'bool', 0), ('50010', 'bool', 0), ('50011', 'bool', 0), ('50012', 'bool', 0),
    ('50013', 'vector', 0),
    ('60000', 'int32', 0), ('60001', 'int32', 0),
    ('60002', 'real', 0), ('=1', 'real', 0),
    ('60004', 'real', 0), ('60005', 'real', 0), ('60006', 'real', 0),
    ('60007', 'vector', 0),
    ('60008', 'bool', 0), ('70000', 'bool', 0), ('70001', 'bool', 0), ('70002', 'bool', 0), ('70003', 'bool', 0),
    ('70004', 'real', 0), ('70005', 'real', 0), ('70006', 'real', 0),
    ('A', 'vector', 0), ('B', 'vector', 0),
    ('70009', 'real', 0), ('70028', 'vector', 0),
    ('=1', 'bool', 0), ('=1', 'bool', 0), ('70023', 'bool', 0), ('=0', 'bool', 0),
    ('=0', 'real', 0), ('=10', 'real', 0), ('=90', 'real', 0), ('=100', 'real', 0),
    ('70019', 'real', 0), ('70020', 'real', 0), ('70021', 'real', 0),
    ('90000', 'vector', 0), ('90001', 'real', 0),
    ('90002', 'int32', 0), ('90003', 'int32', 0), ('90004', 'int32', 0), ('90005', 'int32', 0),
    ('90006', 'bool', 0), ('90008', 'bool', 0), ('90007', 'bool', 0), ('90009', 'bool', 0),
    ('90010', 'real', 0), ('90011', 'real', 0), ('90012', 'real', 0), ('90013', 'real', 0),
    ('90014', 'int32', 0),
    ('90015', 'bool', 0), ('!100018', 'bool', 0), ('!100019', 'bool', 0), ('90018', 'bool', 0),
    ('90019', 'bool', 0), ('90020', 'bool', 0),
    ('90021', 'real', 0), ('90022', 'real', 0), ('M', 'real', 0), ('90024', 'real', 0), ('90025', 'real', 0),
    ('C', 'vector', 0),
    ('90027', 'bool', 0), ('90028', 'bool', 0),
    ('90029', 'real', 0), ('90030', 'real', 0), ('90031', 'real', 0), ('90032', 'real', 0),
    ('70022', 'bool', 1), ('V', 'real', 1),
    ('60009', 'vector', 2), ('60003', 'real', 2), ('50015', 'bool', 2),
    ('91000', 'bool', 3), ('91003', 'bool', 3), ('=0', 'bool', 3),
    ('91001', 'real', 3), ('91004', 'real', 3), ('91007', 'real', 3), ('91008', 'real', 3),
    ('91002', 'int32', 3), ('91005', 'int32', 3), ('91006', 'int32', 3),
    ('90033', 'bool', 4),
]

# The old values that a writer of today fills with constants.
WRITTEN = {'A': (1.0, 1.0, 1.0), 'B': (1.0, 1.0, 1.0), 'C': (0.0, 0.0, 0.0), 'M': 0.0, 'V': 0.0}

HEAD = [('80002', 'real'), ('80003', 'real'), ('80000', 'real'), ('80001', 'real'),
        ('reflexCount', 'int32'), ('80014', 'int32'), ('80015', 'int32'),
        ('80007', 'bool'), ('80008', 'bool'), ('80009', 'bool'), ('80010', 'bool')]

TAIL = [('50000', 'real'), ('70027', 'real')]

ENTRY = ['real', 'real', 'vector', 'int32']
GROUP = ['bool'] * 3 + ['int32'] * 2 + ['real'] * 5 + ['vector', 'int32']


def take(items, kind):
    if not items:
        raise Error('record ends before a %s' % kind)
    it = items.pop(0)
    if it[0] != kind:
        raise Error('expected %s, found %s' % (kind, it[0]))
    return it


def text(it):
    if it[0] == 'vector':
        return ' '.join(hf.g(v) for v in it[1:4])
    if it[0] == 'real':
        return hf.g(it[1])
    return '%d' % it[1]


def values_line(name, items, kinds):
    return name + ' ' + ' '.join(text(take(items, k)) for k in kinds)


def glow_head(items):
    return [values_line('glowC', items, ENTRY)]


def glow_parts(items):
    lines = [values_line('glowB%d' % i, items, GROUP) for i in range(5)]
    return lines + [values_line('glowA%d' % i, items, ENTRY) for i in range(5)]


def light_lines(level, items, version=13000):
    """The values of one light record, checked kind by kind and against the
    constants of the writer; raises Error on any mismatch or leftover."""
    items = list(items)
    old = version < 7500
    lines = []
    count = None
    for name, kind in HEAD:
        it = take(items, kind)
        if name == 'reflexCount':
            count = it[1]
        lines.append('%s %s' % (name, text(it)))
    if old:
        lines += glow_head(items)
    for i in range(max(count, 0)):
        lines.append(values_line('reflex%d' % i, items, ENTRY))
    if old:
        lines += glow_parts(items)
    for name, kind, need in LAYOUT:
        if level < need:
            continue
        it = take(items, kind)
        if name.startswith('='):
            if (it[1] if kind != 'vector' else None) != float(name[1:]):
                raise Error('constant %s written as %s' % (name, text(it)))
            continue
        lines.append('%s %s' % (name, text(it)))
    if not old:
        lines += glow_head(items) + glow_parts(items)
        for name, kind in TAIL:
            lines.append('%s %s' % (name, text(take(items, kind))))
        if level >= 5:
            lines.append('1002 %s' % text(take(items, 'int32')))
        if level >= 6:
            profile = take(items, 'bool')[1]
            lines.append('profile %d' % profile)
            if profile:
                lines.append('profile values=%d' % len(items))
                items = []
    if items:
        raise Error('%d values after the light record' % len(items))
    return lines


def parameter_kinds():
    """(name, kind) of every parameter the record carries, in file order."""
    out = [(n, k) for n, k in HEAD if n != 'reflexCount']
    out += [(n, k) for n, k, _ in LAYOUT if n[0].isdigit() or n[0] == '!']
    return out + TAIL + [('1002', 'int32')]


def lights(data):
    """(name, level, items after the header) of every light of a list file,
    children included."""
    _, items = hf.read(data)
    if len(items) != 1 or items[0][1] != 1000:
        raise Error('not a list file')
    out = []

    def walk(members):
        for member in members:
            for c in member[3]:
                if c[0] != 'chunk':
                    continue
                if c[1] == 110064:
                    body = list(c[3])
                    t = take(body, 'int32')[1]
                    take(body, 'int32')
                    name = take(body, 'string')[1]
                    if t == 5102:
                        out.append((name, c[2], body))
                elif c[1] == 110100:
                    for sub in c[3]:
                        if sub[0] == 'chunk' and sub[1] == 110100:
                            walk(sub[3])

    for c in items[0][3]:
        if c[0] != 'chunk' or c[1] != 110100:
            raise Error('not an object list')
        walk(c[3])
    return out


def dump(data, version=13000):
    lines = []
    for name, level, body in lights(data):
        lines.append('light %s level=%d' % (name, level))
        lines += light_lines(level, body, version)
    return lines


# ---- Reflex streaks (presets 14 to 16) ---------------------------------------

class Random:
    """The library's linear congruential sequence."""

    def __init__(self, seed):
        self.state = seed

    def get01(self):
        self.state = ((self.state + 1) * 69069) & 0x7FFFFFFF
        return self.state / 2147483649.0


def streaks(variant, n=40):
    r = Random(104640)
    out = []
    for k in range(min(n, 150)):
        i = k - 50
        d = abs(i) * 1.5 / 150 + 0.4
        shape = (3, 7, 4)[variant]
        pos = r.get01() * 0.12 + (k / 150 * 3 - 1)
        s = r.get01()
        if variant == 0:
            size = s * 0.03 * (d * 0.7) + 0.006
        elif variant == 1:
            size = s * 0.03 * d * 0.7 + 0.006
        else:
            size = s * 0.06 * (d * 0.7) + 0.012
        if abs(pos) < 0.1:
            size = 0.0
        f = r.get01()
        if f < 0.8:
            g = r.get01()
            h = r.get01()
            colour = (h * 0.03, h * 0.045, (g + 0.5) * 0.08 * 1.5 * h)
        else:
            g = r.get01()
            colour = (g * 0.08, g * 0.12, g * 0.03)
        out.append((pos, size, colour, shape))
    return out


# ---- Fixtures: layouts the library reads but never writes ------------------

def glow_items(seed):
    """A glow record of distinctive values: section C, B, A."""
    c = [('real', seed + 0.5), ('real', seed + 0.25), ('vector', seed, 0.5, 0.25), ('int32', 7)]
    b = []
    for i in range(5):
        b += [('bool', i % 2), ('bool', 1), ('bool', 0), ('int32', 60 + i), ('int32', i)]
        b += [('real', seed + i + k / 8) for k in range(5)]
        b += [('vector', i, 0.5, 0.125), ('int32', 20 + i)]
    a = []
    for i in range(5):
        a += [('real', seed + i / 4), ('real', 1.5), ('vector', 0.25, i, 0.5), ('int32', 30 + i)]
    return c, b, a


def record(version, level, values, reflexes, glow_seed=3.0, profile=False):
    """A light record; values maps names of LAYOUT (and HEAD, TAIL, 1002)
    to values, the others are written as 0 of their kind (constants as
    written)."""
    def item(name, kind):
        if name.startswith('='):
            v = float(name[1:])
        else:
            v = values.get(name, WRITTEN.get(name, 0))
        if kind == 'vector':
            return ('vector',) + tuple(v if isinstance(v, tuple) else (v, v, v))
        if kind in ('int32', 'bool'):
            return (kind, int(v))
        return (kind, float(v))

    old = version < 7500
    c, b, a = glow_items(glow_seed)
    out = []
    for name, kind in HEAD:
        out.append(('int32', len(reflexes)) if name == 'reflexCount' else item(name, kind))
    if old:
        out += c
    for pos, size, colour, shape in reflexes:
        out += [('real', pos), ('real', size), ('vector',) + tuple(colour), ('int32', shape)]
    if old:
        out += b + a
    for name, kind, need in LAYOUT:
        if level >= need:
            out.append(item(name, kind))
    if not old:
        out += c + b + a
        out += [item(n, k) for n, k in TAIL]
        if level >= 5:
            out.append(item('1002', 'int32'))
        if level >= 6:
            out.append(('bool', 1 if profile else 0))
    return out


def light_file(version, lights_):
    members = []
    for name, level, body in lights_:
        chunks = [objects.data_chunk(5102, name, body, level=level)]
        if version >= 11600:
            chunks.append(('chunk', 110052, 9, objects.current(9, 6)))
        members.append(('chunk', 5154, 0, chunks))
    return objects.list_file(members, version)


REFLEXES = [(-0.5, 0.1, (0.25, 0.5, 0.75), 3), (0.75, 0.2, (1, 0, 0.5), 9)]
BASE = {'90000': (0.2, 0.4, 0.6), '90001': 0.75, '90002': 3, '90019': 1, '70019': 3.0,
        '70028': (0.5, 2.0, 1.0), '60009': (4, 5, 6), '60003': 6.5, '50015': 1, '91002': 77,
        '90033': 1, '50000': 0.125, '70027': 250.0, '1002': 4, 'M': 2.0, 'V': 0.3,
        'C': (0.1, 0.1, 0.1), 'A': (0.5, 0.5, 0.5), 'B': (0.25, 0.25, 0.25)}


def with_(changes):
    v = dict(BASE)
    v.update(changes)
    return v


def fixture_bytes(name):
    # Before 7500: glow values around the reflex entries, old colour scale,
    # brightness factor; level 3 (no 90033).
    if name == 'legacy7000':
        return light_file(7000, [('Old', 3, record(7000, 3, BASE, REFLEXES))])
    # 7500 to 9420: converted, glow record after the settings.
    if name == 'old9000':
        return light_file(9000, [('Middle', 6, record(9000, 6, BASE, REFLEXES))])
    # A factor M of 0 before 9420 and at 9420 (never converted).
    if name == 'factor0':
        return light_file(9000, [('Zero', 6, record(9000, 6, with_({'M': 0.0}), REFLEXES))])
    if name == 'factor9420':
        return light_file(9420, [('Kept', 6, record(9420, 6, with_({'M': 0.0}), REFLEXES))])
    # Records of lower levels end early: levels 0 and 2, and 5 (no profile flag).
    for level in (0, 2, 5):
        if name == 'level%d' % level:
            return light_file(13000, [('L%d' % level, level, record(13000, level, BASE, REFLEXES))])
    # 45 stored reflexes: 5 more than the slots.
    if name == 'excess':
        many = [(k / 50, 0.01 * k, (k, 0, 0), k % 13) for k in range(45)]
        return light_file(13000, [('Many', 6, record(13000, 6, BASE, many))])
    raise Error('no fixture %s' % name)


def corpus(scene, folder):
    """Fuzz inputs of the document reader: a scene (load-flag byte, file)
    whose object list gains lights with more reflexes than slots, one whose
    count runs past its chunk, and records of lower levels."""
    r, items = hf.read(scene[1:])
    doc = items[0]

    def member(name, level, body):
        return ('chunk', 5154, 0, [objects.data_chunk(5102, name, body, level=level),
                                   ('chunk', 110052, 9, objects.current(9, 6))])

    many = [(k / 50, 0.01 * k, (k, 0, 0), k % 13) for k in range(45)]
    huge = record(13000, 6, BASE, REFLEXES)
    huge[4] = ('int32', 0x7FFFFFFF)
    cases = {
        'lights-excess-reflexes.bin': [member('Many', 6, record(13000, 6, BASE, many))],
        'lights-count-past-chunk.bin': [member('Huge', 6, huge)],
        'lights-lower-levels.bin': [member('L%d' % lv, lv, record(13000, lv, BASE, REFLEXES)) for lv in (0, 2, 5)],
    }
    for name, lights_ in cases.items():
        body = []
        for c in doc[3]:
            if c[0] == 'chunk' and c[1] == 110107:
                lst = c[3][0]
                c = ('chunk', 110107, c[2], [('chunk', lst[1], lst[2], list(lst[3]) + lights_)])
            body.append(c)
        data = hf.write([('chunk', doc[1], doc[2], body)], version=r.version)
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(scene[:1] + data)


FIXTURES = ['legacy7000', 'old9000', 'factor0', 'factor9420', 'level0', 'level2', 'level5', 'excess']


def main(argv):
    if len(argv) >= 2 and argv[0] == 'dump':
        with open(argv[1], 'rb') as f:
            data = f.read()
        version = int(argv[2]) if len(argv) > 2 else 13000
        print('\n'.join(dump(data, version)))
        return 0
    if argv == ['ids']:
        print('\n'.join('%s %s' % p for p in parameter_kinds()))
        return 0
    if argv == ['streaks']:
        for variant in range(3):
            for pos, size, colour, shape in streaks(variant):
                print('%d %s %s %s %d' % (variant, hf.g(pos), hf.g(size), ' '.join(hf.g(c) for c in colour), shape))
        return 0
    if len(argv) == 3 and argv[0] == 'corpus':
        with open(argv[1], 'rb') as f:
            corpus(f.read(), argv[2])
        return 0
    if len(argv) == 2 and argv[0] == 'write-all':
        os.makedirs(argv[1], exist_ok=True)
        for name in FIXTURES:
            with open(os.path.join(argv[1], name + '.c4d'), 'wb') as f:
                f.write(fixture_bytes(name))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
