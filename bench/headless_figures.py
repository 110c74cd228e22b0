#!/usr/bin/env python3
"""Figures of headless runs over the shipped story, side by side in one run:

    python3 bench/headless_figures.py build-release [rounds] [--baseline OTHER_BUILD]

- start to home: `huaben --headless` against `huaben-window --headless` of the same build (the
  same program with the window host and SDL2 linked in, standing for the single program as it was
  before it was split), each run from exec to its exit after the home screen came (a step file
  "wait 700", "state", "quit"), the two taken in turn, `rounds` times each (default 30); the
  medians and their ratio. Both carry every change made to the code they share, so this ratio
  holds only what `huaben` leaves out; a cut in the shared start-up shortens both runs by the
  same time. With --baseline, the `huaben-window` of OTHER_BUILD (a Release build of an earlier
  commit: the old program as it was) is taken in the same turns, and `huaben` is given against it.
- playthrough memory: the peak resident memory (getrusage of the child) of a headless playthrough
  of the shipped story to its end and back home, with the default picture budget.
- check: the wall time of `huaben --check` on the shipped story (the median of `rounds`).
- language server: from exec to the answer to "initialize", and to the exit after "shutdown" and
  "exit" (medians of `rounds`)."""
import json, os, resource, shutil, statistics, subprocess, sys, tempfile, time

args = sys.argv[1:]
baseline = None
if '--baseline' in args:
    at = args.index('--baseline')
    baseline = args[at + 1]
    del args[at:at + 2]
build = args[0]
rounds = int(args[1]) if len(args) > 1 else 30
assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
work = tempfile.mkdtemp(prefix='huaben-headless-')
home = os.path.join(work, 'home.txt')
open(home, 'w').write('wait 700\nstate\nquit\n')


def timed(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def headless(exe, steps, directory=build):
    data = tempfile.mkdtemp(dir=work)
    return [os.path.join(directory, exe), '--headless', '--steps', steps, '--assets', assets, '--data', data]


alone, windowed, old = [], [], []
for _ in range(rounds):
    alone.append(timed(headless('huaben', home)))
    windowed.append(timed(headless('huaben-window', home)))
    if baseline:
        old.append(timed(headless('huaben-window', home, baseline)))
a, w = statistics.median(alone), statistics.median(windowed)
print('start to home: huaben %.1f ms, huaben-window %.1f ms, ratio %.2f' % (a * 1000, w * 1000, a / w))
if baseline:
    o = statistics.median(old)
    print('start to home against the baseline: huaben %.1f ms, %s huaben-window %.1f ms, ratio %.2f' %
          (a * 1000, baseline, o * 1000, a / o))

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


def message(body):
    data = json.dumps(body).encode()
    return b'Content-Length: %d\r\n\r\n%s' % (len(data), data)


def serve_once():
    start = time.perf_counter()
    server = subprocess.Popen([os.path.join(build, 'huaben'), '--lsp'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    server.stdin.write(message({'jsonrpc': '2.0', 'id': 1, 'method': 'initialize', 'params': {}}))
    server.stdin.flush()
    length = 0
    while True:
        line = server.stdout.readline()
        if line in (b'\r\n', b''):
            break
        if line.lower().startswith(b'content-length:'):
            length = int(line.split(b':')[1])
    answer = json.loads(server.stdout.read(length))
    if 'capabilities' not in answer.get('result', {}):
        raise SystemExit('the language server did not answer initialize: %s' % answer)
    answered = time.perf_counter() - start
    server.stdin.write(message({'jsonrpc': '2.0', 'id': 2, 'method': 'shutdown'}))
    server.stdin.write(message({'jsonrpc': '2.0', 'method': 'exit'}))
    server.stdin.close()
    server.stdout.read()
    if server.wait() != 0:
        raise SystemExit('the language server exited with %d' % server.returncode)
    return answered, time.perf_counter() - start


served = [serve_once() for _ in range(rounds)]
print('language server: initialize answered %.1f ms, exited %.1f ms' %
      (statistics.median(s[0] for s in served) * 1000, statistics.median(s[1] for s in served) * 1000))
shutil.rmtree(work)
