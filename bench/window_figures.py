#!/usr/bin/env python3
"""Figures of the program in a window, over the shipped story with its first line made 160
characters long:

    xvfb-run -a python3 bench/window_figures.py build-release/huaben [extra arguments]

It plays the story through the window's test hook (HUABEN_DESKTOP_SCRIPT) and reports the time
from start to the home screen (polled every 20 ms), the peak resident memory once the home screen
is up, the CPU of one core while the long line types and while the typed line idles, and whether
a GL library was mapped."""
import json, os, shutil, subprocess, sys, tempfile, time

exe = sys.argv[1]
extra = sys.argv[2:]
source = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
work = tempfile.mkdtemp(prefix='huaben-figures-')
assets = os.path.join(work, 'assets')
shutil.copytree(source, assets)
story = os.path.join(assets, 'Main.xml')
text = open(story, encoding='utf-8').read()
first = 'talk("", "下课铃响了。\\r九月的最后一个星期五，午后的阳光斜斜地照进教室，把课桌晒得暖洋洋的。");'
if first not in text:
    sys.exit('the first line of the shipped story is not the one expected')
base = '九月的最后一个星期五，午后的阳光斜斜地照进教室，把课桌晒得暖洋洋的。窗外的梧桐叶还是绿的，可风里已经有了一点秋天的味道。'
open(story, 'w', encoding='utf-8').write(text.replace(first, 'talk("", "%s");' % (base * 4)[:160]))

steps = os.path.join(work, 'steps.txt')
polls = 150
open(steps, 'w').write('wait 20\nstate\n' * polls + 'tap 开始游戏\nwait 30000\nquit\n')
env = dict(os.environ, HUABEN_DESKTOP_SCRIPT=steps)
start = time.time()
p = subprocess.Popen([exe, '--assets', assets, '--data', os.path.join(work, 'data')] + extra, env=env,
                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
tick = os.sysconf('SC_CLK_TCK')


def cpu():
    fields = open('/proc/%d/stat' % p.pid).read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick


def peak_mib():
    for line in open('/proc/%d/status' % p.pid):
        if line.startswith('VmHWM'):
            return int(line.split()[1]) / 1024


home = None
for _ in range(polls):
    state = json.loads(p.stdout.readline())
    if home is None and state.get('screen') == 'HomeView':
        home = time.time() - start
        home_peak = peak_mib()
maps = open('/proc/%d/maps' % p.pid).read()
gl = sorted({l.split('/')[-1] for l in maps.splitlines() if 'libGL' in l or '_dri' in l or 'LLVM' in l})
# The line starts after a 0.3 s fade and types 160 characters at 50 ms each.
time.sleep(1.5)
c0, w0 = cpu(), time.time()
time.sleep(6)
typing = (cpu() - c0) / (time.time() - w0)
time.sleep(3)
c0, w0 = cpu(), time.time()
time.sleep(10)
idle = (cpu() - c0) / (time.time() - w0)
p.kill()
p.wait()
shutil.rmtree(work)
print('start to the home screen: %.2f s' % home)
print('peak memory at the home screen: %.0f MiB' % home_peak)
print('CPU while the 160-character line types: %.1f %%' % (typing * 100))
print('CPU idle on the typed line: %.2f %%' % (idle * 100))
print('GL libraries mapped: %s' % (', '.join(gl) or 'none'))
