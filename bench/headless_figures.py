#!/usr/bin/env python3
"""Figures of headless runs over the shipped story, side by side in one run:

    python3 bench/headless_figures.py build-release [rounds] [--baseline-rev REV | --baseline OTHER_BUILD]

- start to home: `huaben --headless` against `huaben-window --headless` of the same build (the
  same program with the window host and SDL2 linked in, standing for the single program as it was
  before it was split), each run from exec to its exit after the home screen came (a step file
  "wait 700", "state", "quit"), the two taken in turn, `rounds` times each (default 30); the
  medians and their ratio. Both carry every change made to the code they share, so this ratio
  holds only what `huaben` leaves out; a cut in the shared start-up shortens both runs by the
  same time. With --baseline-rev, the program of the commit REV is taken in the same turns, and
  `huaben` is given against it: REV is exported (git archive) and built in Release, the program
  target alone, into BUILD/baseline/<commit>/ (its build/ beside its source/, which the program
  reads its font aliases from), once; a later run with the same commit reuses that build. With
  --baseline, an existing build directory OTHER_BUILD of an earlier commit is timed instead. The
  baseline's `huaben-window` is timed where it has one, otherwise its `huaben` (a commit from
  before the window was split off has the one program).
- playthrough memory: the peak resident memory (getrusage of the child) of a headless playthrough
  of the shipped story to its end and back home, with the default picture budget.
- check: the wall time of `huaben --check` on the shipped story (the median of `rounds`).
- language server: from exec to the answer to "initialize", and to the exit after "shutdown" and
  "exit" (medians of `rounds`)."""
import json, os, shutil, statistics, subprocess, sys, tempfile, time

args = sys.argv[1:]


def option(name):
    if name not in args:
        return None
    at = args.index(name)
    if at + 1 >= len(args):
        raise SystemExit('%s needs a value' % name)
    value = args[at + 1]
    del args[at:at + 2]
    return value


baseline = option('--baseline')
baseline_rev = option('--baseline-rev')
if baseline and baseline_rev:
    raise SystemExit('give --baseline or --baseline-rev, not both')
build = args[0]
rounds = int(args[1]) if len(args) > 1 else 30
source_tree = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')


def build_revision(rev):
    """The build directory of the program at commit `rev`, built once under BUILD/baseline/."""
    found = subprocess.run(['git', '-C', source_tree, 'rev-parse', '--verify', rev + '^{commit}'],
                           capture_output=True, text=True)
    if found.returncode != 0:
        raise SystemExit('--baseline-rev: %s is not a commit of this repository' % rev)
    commit = found.stdout.strip()
    root = os.path.join(os.path.abspath(build), 'baseline', commit)
    out = os.path.join(root, 'build')
    if os.path.exists(os.path.join(out, 'huaben')):
        return out
    source = os.path.join(root, 'source')
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(source)
    archive = subprocess.Popen(['git', '-C', source_tree, 'archive', commit], stdout=subprocess.PIPE)
    subprocess.run(['tar', '-x', '-C', source], stdin=archive.stdout, check=True)
    if archive.wait() != 0:
        raise SystemExit('--baseline-rev: git archive %s failed' % commit)
    log = os.path.join(root, 'build.log')
    with open(log, 'w') as output:
        steps = [['cmake', '-S', source, '-B', out, '-DCMAKE_BUILD_TYPE=Release', '-DHUABEN_BENCH=OFF'],
                 ['cmake', '--build', out, '-j', '8', '--target', 'huaben']]
        for step in steps:
            if subprocess.run(step, stdout=output, stderr=subprocess.STDOUT).returncode != 0:
                raise SystemExit('--baseline-rev: building %s failed; its output is in %s' % (commit, log))
    print('built the baseline %s in %s' % (commit[:12], out))
    return out


if baseline_rev:
    baseline = build_revision(baseline_rev)
assets = os.path.join(source_tree, 'assets')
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


old_program = None
if baseline:
    old_program = next((exe for exe in ('huaben-window', 'huaben') if os.path.exists(os.path.join(baseline, exe))), None)
    if not old_program:
        raise SystemExit('%s holds no huaben-window nor huaben' % baseline)
alone, windowed, old = [], [], []
for _ in range(rounds):
    alone.append(timed(headless('huaben', home)))
    windowed.append(timed(headless('huaben-window', home)))
    if baseline:
        old.append(timed(headless(old_program, home, baseline)))
a, w = statistics.median(alone), statistics.median(windowed)
print('start to home: huaben %.1f ms, huaben-window %.1f ms, ratio %.2f' % (a * 1000, w * 1000, a / w))
if baseline:
    o = statistics.median(old)
    print('start to home against the baseline: huaben %.1f ms, %s %.1f ms, ratio %.2f' %
          (a * 1000, os.path.join(baseline, old_program), o * 1000, a / o))

# The playthrough of the end-to-end test: the first option of every choice, then a second game.
choices = ['你要转学了，为什么不告诉我？', '好，我陪你去。', '给她写一封回信']
read_on = lambda n: 'click 640 600\nwait 4000\n' * n
steps = 'wait 700\ntap 开始游戏\nwait 4000\n'
for option in choices:
    steps += read_on(30) + 'tap ' + option + '\nwait 100\n'
steps += read_on(70) + 'state\ntap 开始游戏\nwait 600\nstate\nquit\n'
play = os.path.join(work, 'play.txt')
open(play, 'w').write(steps)
# The child's own peak (wait4), not that of every child so far, which would count a baseline's build.
with open(os.path.join(work, 'play.out'), 'w+') as output:
    child = subprocess.Popen(headless('huaben', play), stdout=output, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit('the playthrough exited with %d' % child.returncode)
    output.seek(0)
    out = output.read()
print('playthrough peak resident memory: %.1f MiB' % (usage.ru_maxrss / 1024))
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
