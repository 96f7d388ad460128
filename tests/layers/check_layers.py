#!/usr/bin/env python3
"""Checks the layers by the #include lines of the sources: a lower layer never includes a higher one,
the core shows nothing (no widget header), and the core's folders include each other without a circle.
Usage: check_layers.py <source dir>. Prints every breach and exits 1 when there is any."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
# Headers that bring widgets, windows, dialogs or printing into a file.
WIDGET = re.compile(r'^(QtWidgets|QtPrintSupport)(/|$)|^Q(Widget|Dialog|MessageBox|Application|MainWindow|Printer|PrintDialog|'
                    r'PrintPreviewDialog|PrintPreviewWidget|TableView|TreeView|ListView|AbstractItemView|PushButton|'
                    r'LineEdit|Label|ComboBox|CheckBox|RadioButton|DateEdit|SpinBox|Menu|MenuBar|Action|Layout|'
                    r'[HV]BoxLayout|GridLayout|FileDialog|ProgressBar|ProgressDialog|HeaderView|StyledItemDelegate|'
                    r'GroupBox|TabWidget|Splitter|ScrollArea|Frame|TextEdit|PlainTextEdit|StatusBar|ToolBar)$')
SOURCES = ('.h', '.hpp', '.cpp', '.cc')
# What each layer may not include, by the first folder of the included path.
FORBIDDEN = {'db': ('core', 'windows', 'app'), 'core': ('windows', 'app'), 'windows': ('app',)}


def sources(root, layer):
    for base, _, files in os.walk(os.path.join(root, layer)):
        for f in sorted(files):
            if f.endswith(SOURCES):
                yield os.path.join(base, f)


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return INCLUDE.findall(f.read())


def find_cycle(graph):
    """A circle of the graph as a list of nodes (first == last), or None."""
    state = {}
    stack = []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                c = visit(m)
                if c:
                    return c
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(graph):
        if n not in state:
            c = visit(n)
            if c:
                return c
    return None


def check(root):
    breaches = []
    for layer, banned in FORBIDDEN.items():
        for path in sources(root, layer):
            rel = os.path.relpath(path, root)
            for inc in includes(path):
                top = inc.split('/')[0]
                if '/' in inc and top in banned:
                    breaches.append(f'{rel}: the {layer} layer includes {inc}')
                if layer in ('db', 'core') and WIDGET.search(inc):
                    breaches.append(f'{rel}: the {layer} layer includes the widget header {inc}')
    # the core's folders: who includes whom
    graph = {}
    for path in sources(root, 'core'):
        rel = os.path.relpath(path, root).split(os.sep)
        if len(rel) < 3:
            continue
        folder = rel[1]
        graph.setdefault(folder, set())
        for inc in includes(path):
            parts = inc.split('/')
            if len(parts) >= 3 and parts[0] == 'core' and parts[1] != folder:
                graph[folder].add(parts[1])
    cycle = find_cycle(graph)
    if cycle:
        breaches.append('the core\'s folders include each other in a circle: ' + ' -> '.join('core/' + c for c in cycle))
    return breaches


def self_test():
    """The check itself, on a small tree: each kind of breach is found, a clean tree passes."""
    import tempfile

    def tree(files):
        d = tempfile.mkdtemp(prefix='layers-')
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(d, rel)), exist_ok=True)
            with open(os.path.join(d, rel), 'w', encoding='utf-8') as f:
                f.write(text)
        return d

    clean = {'db/A.h': '#include <QString>\n', 'core/journal/J.cpp': '#include "db/A.h"\n#include "core/excel/X.h"\n',
             'core/excel/X.h': '#include <QDate>\n', 'windows/ui/W.cpp': '#include <QWidget>\n#include "core/journal/J.h"\n',
             'app/main.cpp': '#include "windows/ui/W.h"\n'}
    cases = {
        'db includes core': ({'db/B.cpp': '#include "core/journal/J.h"\n'}, 'the db layer includes core/journal/J.h'),
        'core includes windows': ({'core/excel/Y.cpp': '#include "windows/ui/Messages.h"\n'}, 'includes windows/ui/Messages.h'),
        'core includes a widget': ({'core/reports/R.cpp': '#include <QPrinter>\n'}, 'widget header QPrinter'),
        'core includes QtWidgets': ({'core/reports/R.h': '#include <QtWidgets/QWidget>\n'}, 'widget header QtWidgets/QWidget'),
        'windows include app': ({'windows/journal/U.cpp': '#include "app/Startup.h"\n'}, 'the windows layer includes app/Startup.h'),
        'core circle': ({'core/excel/Z.cpp': '#include "core/journal/J.h"\n'}, 'core/excel -> core/journal -> core/excel'),
    }
    failed = 0
    if check(tree(clean)):
        print('self-test: a clean tree was reported:', check(tree(clean)))
        failed += 1
    for name, (extra, expect) in cases.items():
        found = check(tree({**clean, **extra}))
        if not any(expect in b for b in found):
            print(f'self-test: {name}: expected "{expect}", got {found}')
            failed += 1
    print('self-test:', 'failed' if failed else 'passed')
    return 1 if failed else 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == '--self-test':
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    breaches = check(root)
    for b in breaches:
        print(b)
    if breaches:
        print(f'{len(breaches)} layer breach(es)')
        return 1
    print('layers: no breach')
    return 0


if __name__ == '__main__':
    sys.exit(main())
