#!/usr/bin/env python3
"""Figures of headless runs over the shipped story, side by side in one run:

    python3 bench/headless_figures.py build-release [rounds]

- start to home: `huaben --headless` against `huaben-window --headless` (the same program with the
  window host and SDL2 linked in, as the single program was before it was split), each run from
  exec to its exit after the home screen came (a step file "wait 700", "state", "quit"), the two
  taken in turn, `rounds` times each (default 30); the medians and their ratio.
- playthrough memory: the peak resident memory (getrusage of the child) of a headless playthrough
  of the shipped story to its end and back home, with the default picture budget.
- check: the wall time of `huaben --check` on the shipped story (the median of `rounds`)."""
import os, resource, shutil, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
work = tempfile.mkdtemp(prefix='huaben-headless-')
home = os.path.join(work, 'home.txt')
open(home, 'w').write('wait 700\nstate\nquit\n')


def timed(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def headless(exe, steps):
    data = tempfile.mkdtemp(dir=work)
    return [os.path.join(build, exe), '--headless', '--steps', steps, '--assets', assets, '--data', data]


alone, windowed = [], []
for _ in range(rounds):
    alone.append(timed(headless('huaben', home)))
    windowed.append(timed(headless('huaben-window', home)))
a, w = statistics.median(alone), statistics.median(windowed)
print('start to home: huaben %.1f ms, huaben-window %.1f ms, ratio %.2f' % (a * 1000, w * 1000, a / w))

# The playthrough of the end-to-end test: the first option of every choice, then a second game.
choices = ['你要转学了，为什么不告诉我？', '好，我陪你去。', '给她写一封回信']
read_on = lambda n: 'click 640 600\nwait 4000\n' * n
steps = 'wait 700\ntap 开始游戏\nwait 4000\n'
for option in choices:
    steps += read_on(30) + 'tap ' + option + '\nwait 100\n'
steps += read_on(70) + 'state\ntap 开始游戏\nwait 600\nstate\nquit\n'
play = os.path.join(work, 'play.txt')
open(play, 'w').write(steps)
before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
out = subprocess.run(headless('huaben', play), check=True, capture_output=True, text=True).stdout
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print('playthrough peak resident memory: %.1f MiB%s' % (peak / 1024, '' if peak > before else ' (not above the start runs)'))
print('playthrough reached: %s' % out.strip().splitlines()[-2][:80])

checks = [timed([os.path.join(build, 'huaben'), '--check', '--assets', assets]) for _ in range(rounds)]
print('check of the shipped story: %.1f ms' % (statistics.median(checks) * 1000))
shutil.rmtree(work)
