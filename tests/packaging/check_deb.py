#!/usr/bin/env python3
"""Builds the Debian package with CPack in a temporary folder and checks it as dpkg sees it: the file
list, the control fields and the dependencies; then unpacks it and runs the program from the unpacked
tree, validates the menu entry (which opens the saved reports the package's MIME type declares) and lets
shared-mime-info read the report type.

Usage: check_deb.py CPACK CPackConfig.cmake VERSION
Prints every fault; exits 1 when there is one.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

cpack, config, version = sys.argv[1:4]
faults = []


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


def fault(text):
    faults.append(text)
    print(text)


with tempfile.TemporaryDirectory() as work:
    run(cpack, '--config', config, '-B', work)
    arch = run('dpkg', '--print-architecture').strip()
    package = os.path.join(work, f'quillmark_{version}_{arch}.deb')
    if not os.path.exists(package):
        sys.exit(f'no {os.path.basename(package)} among {os.listdir(work)}')

    files = {line.split()[-1] for line in run('dpkg-deb', '-c', package).splitlines()}
    for wanted in ('./usr/bin/quillmark', './usr/share/applications/quillmark.desktop',
                   './usr/share/icons/hicolor/scalable/apps/quillmark.svg',
                   './usr/share/mime/packages/quillmark.xml'):
        if wanted not in files:
            fault(f'{wanted} is not in the package')
    if shutil.which('rsvg-convert') and './usr/share/icons/hicolor/256x256/apps/quillmark.png' not in files:
        fault('the 256-pixel icon is not in the package')

    fields = {name: run('dpkg-deb', '-f', package, name).strip()
              for name in ('Package', 'Version', 'Architecture', 'Depends', 'Section')}
    for name, wanted in (('Package', 'quillmark'), ('Version', version), ('Architecture', arch),
                         ('Section', 'education')):
        if fields[name] != wanted:
            fault(f'{name} is {fields[name]!r}, not {wanted!r}')
    depends = {d.split()[0] for d in fields['Depends'].replace('|', ',').split(',')}
    for wanted in ('libqt6core6', 'libqt6gui6', 'libqt6widgets6', 'libqt6sql6', 'libqt6printsupport6',
                   'libqt6svg6', 'libqt6sql6-sqlite', 'libsqlite3-0', 'libfreexl1', 'zlib1g', 'libc6',
                   'fonts-arphic-uming', 'fonts-arphic-ukai'):
        if wanted not in depends:
            fault(f'Depends lacks {wanted}: {fields["Depends"]}')
    # Only what the program uses: no development packages, no test or benchmark libraries.
    for name in depends:
        if name.endswith('-dev') or 'gtest' in name or 'benchmark' in name:
            fault(f'Depends names {name}')

    root = os.path.join(work, 'root')
    run('dpkg-deb', '-x', package, root)
    program = os.path.join(root, 'usr/bin/quillmark')
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', LANG='C.UTF-8')
    shown = run(program, '--version', env=env)
    if shown != f'quillmark {version}\n':
        fault(f'--version says {shown!r}')
    if 'quillmark' not in run(program, '--help', env=env):
        fault('--help does not show the usage')

    desktop = os.path.join(root, 'usr/share/applications/quillmark.desktop')
    entry = open(desktop, encoding='utf-8').read().splitlines()
    for wanted in ('Name=Quillmark 阅卷统计', 'Name[zh_CN]=Quillmark 阅卷统计', 'Icon=quillmark'):
        if wanted not in entry:
            fault(f'the desktop entry lacks {wanted}')
    if not any(line.startswith('Exec=quillmark') for line in entry):
        fault('the desktop entry does not start quillmark')
    if not any(line.startswith('Categories=') and 'Education;' in line for line in entry):
        fault('the desktop entry is not in Education')
    # A double click on a saved report starts the program on it: the entry takes the report's type, as the
    # package's MIME file declares it, and passes the file on.
    mime_file = os.path.join(root, 'usr/share/mime/packages/quillmark.xml')
    declared = {node.get('type') for node in ET.parse(mime_file).getroot()
                if node.tag.endswith('mime-type')}
    handled = {t for line in entry if line.startswith('MimeType=') for t in line[9:].split(';') if t}
    if 'application/x-quillmark-report' not in declared or not declared <= handled:
        fault(f'the desktop entry takes {sorted(handled)}, the package declares {sorted(declared)}')
    execs = [line for line in entry if line.startswith('Exec=')]
    if not execs or execs[0].split()[-1] != '%f':
        fault(f'the desktop entry does not pass the file it opens: {execs}')
    if shutil.which('desktop-file-validate'):
        result = subprocess.run(['desktop-file-validate', desktop], capture_output=True, text=True)
        if result.returncode != 0 or result.stdout.strip():
            fault(f'desktop-file-validate: {result.stdout}{result.stderr}')

    if shutil.which('update-mime-database'):
        mime = os.path.join(root, 'usr/share/mime')
        run('update-mime-database', mime)
        if not os.path.exists(os.path.join(mime, 'application/x-quillmark-report.xml')):
            fault('shared-mime-info did not take the report type')
        globs = open(os.path.join(mime, 'globs2'), encoding='utf-8').read()
        if 'application/x-quillmark-report:*.qmr' not in globs:
            fault('*.qmr is not the report type')

sys.exit(1 if faults else 0)
