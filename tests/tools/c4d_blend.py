#!/usr/bin/env python3
"""Blend layer stacks (the layers of a layered shader, custom data 1011131)
of Cinema 4D container files, for the library's peer tests.

Built on c4d_hyperfile's writer and reader and written from the record
layouts alone. A stack file here is a chunk 1000 holding one container
whose entry 2000 is the stack value. The value's chunk holds the list and
then an int32 version; a list is int32 count, int32 level and count layer
records:

  int32 type, bool p1001, string name, int32 stamp, int32 p1002, the
  type's data (given the list's level), and from level 2 on bool p1000.

  1 folder:    int32 p2000, real opacity, bool p2002, the children (a list)
  2 shader:    int32 p2000, real opacity, the link record
  3 B/C/G:     real p2000, real p2001, real p2002
  4 HLS:       real p2000, real p2001, real p2002, bool p2003
  5 posterize: real p2001, int32 p2000
  6 colorize:  int32 p2000, container with the gradient (1000481) under
               id 1, bool p2002, level > 0: bool p2003
  7 clamp, 8 clip: real p2000, real p2001
  9 distort:   int32 p2000, real p2001, int32 p2006, bool p2005, real
               p2002, real p2003, real p2004
  10 transform: real p2000, bool p2001, bool p2002, level >= 3: vector
               p2003, vector p2004

Command line:
  c4d_blend.py describe FILE           one line per layer
  c4d_blend.py fixture NAME OUT        write one of FIXTURES
  c4d_blend.py fixtures DIR            every fixture as DIR/NAME.c4d
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import c4d_hyperfile as hf  # noqa: E402
import c4d_elements as el  # noqa: E402
import c4d_joints as jt  # noqa: E402
from c4d_joints import sub_items, take  # noqa: E402

BLEND, GRADIENT = 1011131, 1000481
NAMES = {1: 'Folder', 2: 'Shader', 3: 'B/C/G', 4: 'HLS', 5: 'Posterize', 6: 'Colorize', 7: 'Clamp', 8: 'Clip',
         9: 'Distort', 10: 'Transform'}


class Error(Exception):
    pass


# ---- Reading ----------------------------------------------------------------

def fields(t, items, level):
    """The type's fields as (name, text) in file order."""
    out = []

    def real(n):
        out.append((n, hf.g(take(items, 'real')[1])))

    def int32(n):
        out.append((n, str(take(items, 'int32')[1])))

    def boolean(n):
        out.append((n, str(take(items, 'bool')[1])))

    if t == 1:
        int32('2000'); real('opacity'); boolean('2002')
        out.append(('children', layer_list(items)))
    elif t == 2:
        int32('2000'); real('opacity')
        out.append(('link', str(el.link_record(take(items, 'memory')[1])[0])))
    elif t == 3:
        real('2000'); real('2001'); real('2002')
    elif t == 4:
        real('2000'); real('2001'); real('2002'); boolean('2003')
    elif t == 5:
        real('2001'); int32('2000')
    elif t == 6:
        int32('2000')
        c = take(items, 'container')
        grad = [v for eid, v in c[2] if eid == 1]
        if not grad or grad[0][0] != 'v_custom' or grad[0][1] != GRADIENT:
            raise Error('colorize without a gradient')
        g = sub_items(grad[0][3])
        knots = 0
        for eid, v in take(g, 'container')[2]:
            if eid == 1001:
                knots = len(v[2])
        out.append(('gradient', '%d knots' % knots))
        boolean('2002')
        if level > 0:
            boolean('2003')
    elif t in (7, 8):
        real('2000'); real('2001')
    elif t == 9:
        int32('2000'); real('2001'); int32('2006'); boolean('2005'); real('2002'); real('2003'); real('2004')
    elif t == 10:
        real('2000'); boolean('2001'); boolean('2002')
        if level >= 3:
            for n in ('2003', '2004'):
                v = take(items, 'vector')
                out.append((n, '(%s)' % ','.join(hf.g(x) for x in v[1:4])))
    else:
        raise Error('layer type %d' % t)
    return out


def layer_list(items):
    count = take(items, 'int32')[1]
    level = take(items, 'int32')[1]
    layers = []
    for _ in range(count):
        t = take(items, 'int32')[1]
        rec = {'type': t, 'p1001': take(items, 'bool')[1], 'name': take(items, 'string')[1],
               'stamp': take(items, 'int32')[1], 'p1002': take(items, 'int32')[1]}
        rec['fields'] = fields(t, items, level)
        rec['p1000'] = take(items, 'bool')[1] if level >= 2 else None
        layers.append(rec)
    return {'level': level, 'layers': layers}


def list_lines(lst, lines, depth):
    pad = '  ' * depth
    lines.append(pad + 'list level=%d count=%d' % (lst['level'], len(lst['layers'])))
    for rec in lst['layers']:
        text = ' '.join('%s=%s' % (n, v) for n, v in rec['fields'] if n != 'children')
        lines.append(pad + '  %d %s name=%s stamp=%d 1001=%d 1002=%d 1000=%s %s' % (
            rec['type'], NAMES[rec['type']], rec['name'], rec['stamp'], rec['p1001'], rec['p1002'],
            '-' if rec['p1000'] is None else rec['p1000'], text))
        for n, v in rec['fields']:
            if n == 'children':
                list_lines(v, lines, depth + 2)


def describe(data):
    r, items = hf.read(data)
    if len(items) != 1 or items[0][1] != 1000:
        raise Error('not a stack file')
    lines = []
    for c in items[0][3]:
        if c[0] != 'container':
            raise Error('not a container')
        for eid, v in c[2]:
            if v[0] != 'v_custom' or v[1] != BLEND:
                continue
            sub = sub_items(v[3], r.version)
            lst = layer_list(sub)
            version = take(sub, 'int32')[1]
            if sub:
                raise Error('%d values after the stack' % len(sub))
            lines.append('stack %d value level=%d version=%d' % (eid, v[2], version))
            list_lines(lst, lines, 1)
    return lines


# ---- Writing ----------------------------------------------------------------

def gradient_value(knots):
    """A gradient value of level 1 with the given (colour, position) knots
    and no alpha gradient."""
    entries = []
    for i, (colour, pos) in enumerate(knots):
        entries.append((i, ('v_container', -1, [(1000, ('v_vector',) + colour), (1001, ('v_real', 1.0)),
                                                 (1002, ('v_real', pos)), (1003, ('v_real', 0.5)),
                                                 (1004, ('v_int32', i + 1))])))
    w = hf.Writer()
    start = len(w.out)
    w.items([('container', -1, [(1000, ('v_int32', 0)), (1001, ('v_container', -1, entries))]), ('bool', 0)])
    w.tag(2)
    return ('v_custom', GRADIENT, 1, bytes(w.out[start:]))


def record(t, data, level, name=None, stamp=0, p1001=0, p1002=0, p1000=1):
    out = [('int32', t), ('bool', p1001), ('string', NAMES[t] if name is None else name), ('int32', stamp),
           ('int32', p1002)] + data
    if level >= 2:
        out.append(('bool', p1000))
    return out


def list_items(records, level):
    out = [('int32', len(records)), ('int32', level)]
    for r in records:
        out += r
    return out


def stack_file(list_body, version=2, level=2):
    w = hf.Writer()
    start = len(w.out)
    w.items(list_body + [('int32', version)])
    w.tag(2)
    raw = bytes(w.out[start:])
    return hf.write([('chunk', 1000, 0, [('container', -1, [(2000, ('v_custom', BLEND, level, raw))])])])


def every_type(level):
    """One layer of each type at a list level, values away from the
    defaults; the folder's two children sit in its own list (level 3)."""
    grad = ('container', -1, [(1, gradient_value([((1.0, 0.0, 0.0), 0.0), ((0.0, 0.0, 1.0), 1.0)]))])
    children = [
        record(3, [('real', 0.5), ('real', -0.25), ('real', 2.0)], 3, stamp=3),
        record(4, [('real', 90.0), ('real', 0.5), ('real', -0.5), ('bool', 1)], 3),
    ]
    layers = [
        record(1, [('int32', 1), ('real', 0.75), ('bool', 1)] + list_items(children, 3), level, stamp=11),
        record(2, [('int32', 1), ('real', 0.5), ('memory', b'alias2' + bytes(8))], level, name='', stamp=12),
        record(5, [('real', 0.2), ('int32', 9)], level),
        record(6, [('int32', 4), grad, ('bool', 1)] + ([('bool', 1)] if level > 0 else []), level),
        record(7, [('real', 0.1), ('real', 0.9)], level),
        record(8, [('real', 0.2), ('real', 0.8)], level, name='MyClip'),
        record(9, [('int32', 7), ('real', 0.3), ('int32', 2), ('bool', 1), ('real', 6.0), ('real', 2.0),
                   ('real', 0.5)], level, p1001=1, p1002=4),
        record(10, [('real', 45.0), ('bool', 1), ('bool', 0)] +
               ([('vector', 2.0, 3.0, 1.0), ('vector', 0.25, 0.0, -1.0)] if level >= 3 else []), level,
               p1000=0),
    ]
    return stack_file(list_items(layers, level))


def unknown_type():
    """A list whose second record has type code 11."""
    body = list_items([record(3, [('real', 0.0), ('real', 0.0), ('real', 1.0)], 2),
                       [('int32', 11), ('bool', 0), ('string', 'X'), ('int32', 0), ('int32', 0)]], 2)
    return stack_file(body)


FIXTURES = {
    'blend-level0': lambda: every_type(0),
    'blend-level1': lambda: every_type(1),
    'blend-level2': lambda: every_type(2),
    'blend-level3': lambda: every_type(3),
    'blend-type11': unknown_type,
}


def main(argv):
    return hf.run_fixture_tool(argv, __doc__, {'describe': describe}, FIXTURES, (Error, jt.Error, el.Error))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
