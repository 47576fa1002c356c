#!/usr/bin/env python3
"""View panels, views and view display settings of Cinema 4D container files,
for the library's peer tests.

Built on c4d_hyperfile and c4d_elements and written from the record layouts
alone. A panel file is a chunk 1000 holding one view panel's body: its
element records, an optional views chunk 110124 (a list chunk 110100 of view
chunks 110305) and its settings chunk 110306. A view's body holds its element
records, its display settings (chunk 110008, level 0..9) and its view record
(chunk 110305, level 0..2: a string, the camera's container, the camera's
position, scale and rotation, then the camera link and a spare link).

Command line:
  c4d_views.py dump FILE    one line per record of a panel file, checking
                            every field's kind in order
  c4d_views.py write OUT    a panel whose views carry older record levels
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_elements as el  # noqa: E402


class Error(Exception):
    pass


def g(v):
    return hf.g(v)


class Fields:
    """Takes the values of a record in order, checking each one's kind."""

    def __init__(self, items, what):
        self.items, self.pos, self.what = list(items), 0, what

    def take(self, kind):
        if self.pos >= len(self.items):
            raise Error('%s ends before a %s' % (self.what, kind))
        it = self.items[self.pos]
        if it[0] != kind:
            raise Error('%s: %s where a %s belongs' % (self.what, it[0], kind))
        self.pos += 1
        return it

    def value(self, kind):
        return self.take(kind)[1]


def display_lines(level, items):
    f = Fields(items, 'display settings')
    flags = [f.value('bool') for _ in range(3)]
    modes = [f.value('int32') for _ in range(2)]
    flags += [f.value('bool') for _ in range(6)]
    reals = [f.value('real') for _ in range(4)]
    line = 'display level=%d flags=%s modes=%s reals=%s' % (
        level, ''.join(str(v) for v in flags), ','.join(str(v) for v in modes), ','.join(g(v) for v in reals))
    if level >= 1:
        line += ' file=%s' % f.value('filename')
    if level >= 2:
        if f.value('bool') != 0:
            raise Error('the spare flag of level 2 is written 0')
    if level >= 3:
        v = f.take('vector')
        line += ' light=%s' % ','.join(g(c) for c in v[1:4])
    if level >= 4:
        line += ' fixed=%d' % f.value('bool')
    if level >= 5:
        if f.value('int32') != 0:
            raise Error('the spare number of level 5 is written 0')
        line += ' p1033=%d p1035=%d' % (f.value('int32'), f.value('int32'))
    if level >= 6:
        line += ' p1069=%d' % f.value('bool')
    if level >= 7:
        line += ' p1100=%d p1101=%d' % (f.value('int32'), f.value('int32'))
    if level >= 8:
        six = [f.value('real') for _ in range(6)]
        if len(set(six)) != 1:
            raise Error('the six reals of level 8 differ: %r' % six)
        line += ' p1105=%s' % g(six[1])
    if level >= 9:
        line += ' p1081=%d' % f.value('bool')
    if f.pos != len(f.items):
        raise Error('display settings: %d values after the last field' % (len(f.items) - f.pos))
    return [line]


def entry_text(entry):
    eid, val = entry
    if val[0] in ('v_int32', 'v_real'):
        return '%d=%s' % (eid, g(val[1]) if val[0] == 'v_real' else val[1])
    return '%d:%s' % (eid, val[0][2:])


def view_record_lines(level, items, watch):
    f = Fields(items, 'view record')
    f.value('string')
    container = f.take('container')
    entries = dict(container[2])
    vectors = [f.take('vector')[1:4] for _ in range(3)]
    picked = ' '.join(entry_text((eid, entries[eid])) for eid in watch if eid in entries)
    lines = ['camera entries=%d %s' % (len(container[2]), picked),
             'place pos=%s scale=%s rot=%s' % tuple(','.join(g(c) for c in v) for v in vectors)]
    if level >= 1:
        lines.append('cameralink=%d' % el.link_record(f.value('memory'))[0])
    if level >= 2:
        if el.link_record(f.value('memory'))[0] != 0:
            raise Error('the spare link is written empty')
    if f.pos != len(f.items):
        raise Error('view record: values after the last field')
    return lines


CAMERA_WATCH = [500, 1006, 1009, 1123, 4204]


def view_lines(view):
    lines = el.element_lines(view)
    kept = [lines[0]] + [line for line in lines[1:] if not line.startswith('chunk ')]
    for c in view[3]:
        if c[1] == 110008:
            kept += display_lines(c[2], c[3])
        elif c[1] == 110305:
            if c[2] != 2:
                raise Error('view record level %d' % c[2])
            kept += view_record_lines(c[2], c[3], CAMERA_WATCH)
    return kept


def dump(data):
    _, items = hf.read(data)
    if len(items) != 1 or items[0][1] != 1000:
        raise Error('not a panel file')
    panel = ('chunk', 110306, 0, items[0][3])
    lines = [line for line in el.element_lines(panel) if not line.startswith('chunk ')]
    order = [c[1] for c in panel[3]]
    lines.append('chunks ' + ' '.join(str(i) for i in order))
    for c in panel[3]:
        if c[1] == 110124:
            if len(c[3]) != 1 or c[3][0][1] != 110100:
                raise Error('the views chunk holds one list chunk')
            for view in c[3][0][3]:
                if view[1] != 110305:
                    raise Error('view member %d' % view[1])
                lines += view_lines(view)
        elif c[1] == 110306:
            if len(c[3]) != 1 or c[3][0][0] != 'container':
                raise Error('the settings chunk holds one container')
            lines.append('settings ' + ' '.join(entry_text(e) for e in c[3][0][2]))
    return lines


def display_record(level):
    """A display-settings chunk of a level with values unlike the defaults."""
    items = [('bool', 1), ('bool', 0), ('bool', 0), ('int32', 17), ('int32', 19)]
    items += [('bool', i % 2) for i in range(6)]
    items += [('real', v) for v in (1.5, 2.5, 640.0, 480.0)]
    if level >= 1: items.append(('filename', 'overlay.png'))
    if level >= 2: items.append(('bool', 1))
    if level >= 3: items.append(('vector', 0.0, 1.0, 0.0))
    if level >= 4: items.append(('bool', 0))
    if level >= 5: items += [('int32', 77), ('int32', 9), ('int32', 3)]
    if level >= 6: items.append(('bool', 1))
    if level >= 7: items += [('int32', 11), ('int32', 12)]
    if level >= 8: items += [('real', v) for v in (0.5, 7.25, 0.5, 0.5, 0.5, 0.5)]
    if level >= 9: items.append(('bool', 1))
    return ('chunk', 110008, level, items)


def view_record(level, camera, link_id=0):
    items = [('string', 'unused'), ('container', -1, camera),
             ('vector', 10.0, 20.0, 30.0), ('vector', 1.0, 1.0, 2.0), ('vector', 0.25, 0.0, -0.5)]
    if level >= 1:
        items.append(('memory', b'alias2' + struct.pack('<Q', link_id)))
    if level >= 2:
        items.append(('memory', b'alias2' + struct.pack('<Q', 0)))
    return ('chunk', 110305, level, items)


def old_levels_panel():
    """A panel of two views: the first with a level-0 view record and level-4
    display settings, the second with a level-1 view record linking to the
    first (the link before its goal) and level-9 settings."""
    goal = 0x0102030405060708
    first = el.element('old', goal_id=goal) + [
        display_record(4), view_record(0, [(500, ('v_real', 80.0)), (1123, ('v_int32', 0))])]
    second = el.element('new') + [
        display_record(9), view_record(1, [(1006, ('v_real', 24.0))], link_id=goal)]
    views = ('chunk', 110124, 0, [('chunk', 110100, 0, [('chunk', 110305, 0, first),
                                                        ('chunk', 110305, 0, second)])])
    body = el.element('panel') + [views, ('chunk', 110306, 0, [('container', -1, [(5, ('v_int32', 6))])])]
    return hf.write([('chunk', 1000, 0, body)])


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    try:
        if argv[1] == 'dump':
            print('\n'.join(dump(open(argv[2], 'rb').read())))
        elif argv[1] == 'write':
            open(argv[2], 'wb').write(old_levels_panel())
        else:
            print('unknown command ' + argv[1], file=sys.stderr)
            return 2
    except (Error, el.Error, hf.Error, struct.error, OSError, IndexError, TypeError, KeyError) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
