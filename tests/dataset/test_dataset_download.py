import gzip
import hashlib
import json
import os
import re
import signal
import struct
import subprocess
import threading
import time
import zlib

import pytest

from build_under_test import run_python, start_python
from dataset_support import CLASSES, serve
import zipbuild

Miplib = CLASSES["miplib"]
PREFIX = "Failed to setup MIPLIB dataset: "
ARCHIVE = zipbuild.build([zipbuild.Entry("instances/pg.mps.gz", b"pg content", 8)])
MISMATCH = "The SHA256 digest of the downloaded file does not match the expected value"


@pytest.fixture(scope="module")
def archive_name(server):
    return server.put(ARCHIVE)


def setup_error(server, path, digest_of=ARCHIVE):
    serve(server, Miplib, path, digest_of)
    with pytest.raises(ValueError) as info:
        Miplib(verbose=False)
    return str(info.value)


def test_download_verifies_and_extracts(server, archive_name, isolated_data_dir):
    serve(server, Miplib, f"file/{archive_name}", ARCHIVE)
    m = Miplib(verbose=False)
    assert m.available_names == ["pg"]
    assert (isolated_data_dir / "miplib" / "pg.mps.gz").read_bytes() == b"pg content"


@pytest.mark.parametrize("path, expected", [
    ("status/404", "{url}status/404: status code 404"),
    ("status/500", "{url}status/500: status code 500"),
    ("redirect/2/status/403", "{url}status/403: status code 403 (redirected from {url}redirect/2/status/403)"),
])
def test_status_errors(server, path, expected, isolated_data_dir):
    assert setup_error(server, path) == PREFIX + expected.format(url=server.url(""))
    assert not (isolated_data_dir / "miplib").exists()


@pytest.mark.parametrize("path, fragments", [
    # Redirects are followed only to HTTPS.
    ("redirect-http/file/{name}", [": Unknown Scheme: "]),
    ("loop", ["loop: Too Many Redirects"]),
])
def test_redirect_refusals(server, archive_name, path, fragments, isolated_data_dir):
    message = setup_error(server, path.format(name=archive_name))
    assert message.startswith(PREFIX)
    for f in fragments:
        assert f in message
    assert not (isolated_data_dir / "miplib").exists()


def test_headers_without_end_fail_the_request(server, isolated_data_dir):
    # The client gives up on them: a failed request, not a response without Content-Length.
    message = setup_error(server, "endless-headers")
    assert message.startswith(PREFIX + server.url("endless-headers") + ": ")
    assert not (isolated_data_dir / "miplib").exists()


def test_redirects_to_https_are_followed(server, archive_name):
    serve(server, Miplib, f"redirect/3/file/{archive_name}", ARCHIVE)
    assert Miplib(verbose=False).available_names == ["pg"]


def test_connection_failure_names_the_url(tmp_path):
    Miplib._set_archive_source("https://127.0.0.1:1/x.zip", "0" * 64, "")
    with pytest.raises(ValueError, match=r"^Failed to setup MIPLIB dataset: https://127\.0\.0\.1:1/x\.zip: "
                                         r"Connection Failed"):
        Miplib(verbose=False)


def test_untrusted_certificate_is_refused(server, archive_name, isolated_data_dir):
    # Without the test authority the local server's certificate chains to no trusted root.
    Miplib._set_archive_source(server.url(f"file/{archive_name}"), hashlib.sha256(ARCHIVE).hexdigest(), "")
    with pytest.raises(ValueError, match="^Failed to setup MIPLIB dataset: https://127.0.0.1:"):
        Miplib(verbose=False)
    assert not (isolated_data_dir / "miplib").exists()


@pytest.mark.parametrize("value, expected", [
    ("12%20kB", "invalid digit found in string"),
    ("12x", "invalid digit found in string"),
    ("99999999999999999999", "number too large to fit in target type"),
])
def test_invalid_content_length(server, archive_name, value, expected):
    assert setup_error(server, f"length/{value}/{archive_name}") == PREFIX + expected


def test_missing_content_length(server, archive_name):
    assert setup_error(server, f"no-length/{archive_name}") == (
        PREFIX + "HTTP Response does not contains Content-Length header")


@pytest.mark.parametrize("path", [
    "length/%2B{size}/{name}",                 # "+N" reads as N
    "length/18446744073709551615/{name}",      # the largest length: only shown, never compared
    "length/{more}/{name}",                    # the connection closes before the announced length
    "chunked/{size}/{name}",                   # chunked, exactly as long as announced
])
def test_accepted_responses(server, archive_name, path):
    serve(server, Miplib, path.format(size=len(ARCHIVE), more=len(ARCHIVE) + 50, name=archive_name), ARCHIVE)
    assert Miplib(verbose=False).available_names == ["pg"]


@pytest.mark.parametrize("path", [
    "length/{shorter}/{name}",   # bytes beyond the announced length are never taken
    "short/1000/10",             # the body ends early: the partial bytes fail the digest
    "length/0/{name}",
    "gzip/{name}",               # an encoded body is taken as sent, never decoded
])
def test_bodies_that_fail_the_digest(server, archive_name, path, isolated_data_dir):
    path = path.format(shorter=len(ARCHIVE) - 1, name=archive_name)
    assert setup_error(server, path) == PREFIX + MISMATCH
    assert not (isolated_data_dir / "miplib").exists()


@pytest.mark.parametrize("path", [
    "chunked/{shorter}/{name}",  # a chunked body runs past its Content-Length
    "endless",                   # and one that would never end
])
def test_bodies_longer_than_announced_are_refused(server, archive_name, path, isolated_data_dir):
    path = path.format(shorter=len(ARCHIVE) - 1, name=archive_name)
    assert setup_error(server, path) == PREFIX + "HTTP Response body is longer than its Content-Length header"
    assert not (isolated_data_dir / "miplib").exists()


def test_digest_mismatch_leaves_no_folder_and_retries(server, archive_name, isolated_data_dir):
    assert setup_error(server, f"file/{archive_name}", digest_of=ARCHIVE + b"x") == PREFIX + MISMATCH
    assert not (isolated_data_dir / "miplib").exists()
    serve(server, Miplib, f"file/{archive_name}", ARCHIVE)
    assert Miplib(verbose=False).available_names == ["pg"]


def test_data_directory_that_is_a_file_fails_when_extracting(server, archive_name, isolated_data_dir):
    # A plain file at the data directory's path counts as present; only making the folder below it fails.
    isolated_data_dir.parent.mkdir(parents=True)
    isolated_data_dir.write_text("")
    assert setup_error(server, f"file/{archive_name}") == PREFIX + "Not a directory (os error 20)"
    assert [p.name for p in isolated_data_dir.parent.iterdir()] == ["dataset"]


def test_one_byte_changed_fails_the_digest(server):
    changed = bytearray(ARCHIVE)
    changed[-1] ^= 1
    name = server.put(bytes(changed))
    assert setup_error(server, f"file/{name}") == PREFIX + MISMATCH


@pytest.mark.parametrize("path", [
    "stall",   # part of the body, then nothing
    "silent",  # no response at all
])
def test_a_stalled_server_fails_the_download(server, isolated_data_dir, path):
    Miplib._set_archive_source(server.url(path), hashlib.sha256(ARCHIVE).hexdigest(), server.ca_file,
                               stall_seconds=2)
    started = time.monotonic()
    with pytest.raises(ValueError) as info:
        Miplib(verbose=False)
    assert str(info.value) == PREFIX + server.url(path) + ": Network Error: no data received for 2 seconds"
    # The server would stay silent for 20 s.
    assert 2 <= time.monotonic() - started < 10
    assert not (isolated_data_dir / "miplib").exists()


def test_a_trickling_server_fails_the_download(server, isolated_data_dir):
    # A byte every half second never lets the 2 s stall limit pass.
    Miplib._set_archive_source(server.url("trickle/0.5"), hashlib.sha256(ARCHIVE).hexdigest(), server.ca_file,
                               stall_seconds=2)
    with pytest.raises(ValueError) as info:
        Miplib(verbose=False)
    # The server would trickle on for 20 s, then end the body short: that would fail the digest instead.
    assert str(info.value) == (PREFIX + server.url("trickle/0.5")
                               + ": Network Error: fewer than 1024 bytes per second received over 2 seconds")
    assert not (isolated_data_dir / "miplib").exists()


def test_a_slow_steady_server_completes_the_download(server):
    # 4 KiB per second for 3 s: slow, but above the low-speed limit over every 2 s.
    archive = zipbuild.build([zipbuild.Entry("pg.mps.gz", os.urandom(12 << 10))])
    name = server.put(archive)
    Miplib._set_archive_source(server.url(f"paced/1024/0.25/{name}"), hashlib.sha256(archive).hexdigest(),
                               server.ca_file, stall_seconds=2)
    assert Miplib(verbose=False).available_names == ["pg"]


def paced_archive(size, bursts):
    """An archive exactly `bursts` pieces of `size` bytes long."""
    overhead = len(zipbuild.build([zipbuild.Entry("pg.mps.gz")]))
    return zipbuild.build([zipbuild.Entry("pg.mps.gz", os.urandom(size * bursts - overhead))])


# Bursts of `size` bytes every 1.5 s against a 2 s low-speed time: each window of the last 2 s holds
# one burst, or two just after one arrives. The speed is judged between bursts too, over the last 2 s.
# The bursts come well inside the window and the stall limit (the same 2 s), so that one sent up to half
# a second late still leaves no window without a burst (at 1.9 s apart, 0.1 s late would, and the
# stall limit would cut first).
@pytest.mark.parametrize("size, bursts, cut", [
    (2100, 4, False),  # at least 2048 bytes in every window: never cut, however the windows fall
    # 1000 B/s: judged only as bytes arrive, over one and a half windows, it passed. The cut comes at
    # the first judgement of a window with one burst, within seconds; the body lasts longer, so that a
    # client held up for a while (a loaded machine) still meets such windows before it ends.
    (1500, 16, True),
    (1100, 16, True),  # 733 B/s
])
def test_the_low_speed_limit_holds_over_every_window(server, isolated_data_dir, size, bursts, cut):
    archive = paced_archive(size, bursts)
    path = f"paced/{size}/1.5/{server.put(archive)}"
    Miplib._set_archive_source(server.url(path), hashlib.sha256(archive).hexdigest(), server.ca_file,
                               stall_seconds=2)
    if not cut:
        assert Miplib(verbose=False).available_names == ["pg"]
        return
    with pytest.raises(ValueError) as info:
        Miplib(verbose=False)
    assert str(info.value) == (PREFIX + server.url(path)
                               + ": Network Error: fewer than 1024 bytes per second received over 2 seconds")
    assert not (isolated_data_dir / "miplib").exists()


def test_an_entry_named_only_by_the_suffix_is_not_extracted(server, isolated_data_dir):
    archive = zipbuild.build([zipbuild.Entry(".mps.gz", b"no name", 8), zipbuild.Entry("pg.mps.gz", b"pg", 8)])
    serve(server, Miplib, "file/" + server.put(archive), archive)
    assert Miplib(verbose=False).available_names == ["pg"]
    assert [p.name for p in (isolated_data_dir / "miplib").iterdir()] == ["pg.mps.gz"]


def setup_interrupted_by(server, handler, delay, raised=ValueError):
    """Sets up Miplib from a stalling server while SIGALRM, after `delay` seconds, runs `handler`;
    returns the exception, of type `raised`, that ends the construction."""
    previous = signal.signal(signal.SIGALRM, handler)
    serve(server, Miplib, "stall", ARCHIVE)
    signal.setitimer(signal.ITIMER_REAL, delay)
    try:
        with pytest.raises(raised) as info:
            Miplib(verbose=False)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert type(info.value) is raised
    return info.value


def raise_memory_error(signum, frame):
    raise MemoryError


@pytest.mark.parametrize("handler, raised", [
    (signal.default_int_handler, KeyboardInterrupt),  # what Ctrl-C runs
    (raise_memory_error, MemoryError),
])
def test_fatal_interrupts_end_a_stalled_download_as_themselves(server, isolated_data_dir, handler, raised):
    started = time.monotonic()
    setup_interrupted_by(server, handler, 0.5, raised)
    # The server sends nothing more for 20 s: the check runs while the transfer waits.
    assert time.monotonic() - started < 10
    assert not (isolated_data_dir / "miplib").exists()


def test_other_threads_run_while_the_main_thread_downloads(server, isolated_data_dir):
    ticks = 0
    stop = threading.Event()

    def tick():
        nonlocal ticks
        while not stop.is_set():
            ticks += 1
            time.sleep(0.005)

    seen = []

    def handler(signum, frame):
        seen.append(ticks)
        signal.default_int_handler(signum, frame)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        before = ticks
        setup_interrupted_by(server, handler, 0.5, KeyboardInterrupt)
    finally:
        stop.set()
        ticker.join()
    # The other thread ticked on while the download waited; Ctrl-C still ends it as itself.
    assert seen and seen[0] >= before + 3
    assert not (isolated_data_dir / "miplib").exists()


# A download in a worker thread while the main thread counts; once it has counted a while, the test
# sends SIGINT to the process, as Ctrl-C does.
WORKER_CHILD = r"""
import json, os, signal, threading
from quenlith import _quenlith

signal.signal(signal.SIGINT, signal.default_int_handler)  # even when started with SIGINT ignored

os.environ["XDG_DATA_HOME"] = {data!r}
M = _quenlith.dataset.Miplib
M._set_archive_source({url!r}, {digest!r}, {ca!r}, stall_seconds={stall})
outcome = []
started = threading.Event()

def fetch():
    started.set()
    try:
        M(verbose=False)
        outcome.append("set up")
    except BaseException as e:
        outcome.append(type(e).__name__ + ": " + str(e))

worker = threading.Thread(target=fetch)
worker.start()
started.wait()
count = 0
try:
    while True:
        count += 1
        if count == 200000:
            print("counting", flush=True)
except KeyboardInterrupt:
    interrupted_while_downloading = worker.is_alive()
worker.join()
print(json.dumps([interrupted_while_downloading, outcome]))
"""


def test_ctrl_c_reaches_the_main_thread_while_a_worker_downloads(server, tmp_path):
    data = tmp_path / "child"
    code = WORKER_CHILD.format(data=str(data), url=server.url("stall"), digest=hashlib.sha256(ARCHIVE).hexdigest(),
                               ca=server.ca_file, stall=3)
    child = start_python(code, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        assert child.stdout.readline() == b"counting\n"
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    finally:
        child.kill()
        child.wait()
    assert err == b""
    # The worker was still waiting on the server when the main thread took the KeyboardInterrupt; it
    # then ended at the stall limit, leaving no folder.
    assert json.loads(out) == [True, ["ValueError: " + PREFIX + server.url("stall")
                                      + ": Network Error: no data received for 3 seconds"]]
    assert not (data / "quenlith" / "dataset" / "miplib").exists()


# A daemon worker whose download ends while the interpreter shuts down (slowly, in a destructor of
# the sys module's teardown) must not take the process down with it.
SHUTDOWN_CHILD = r"""
import os, sys, threading, time
from quenlith import _quenlith

class SlowTeardown:
    def __del__(self, write=os.write, sleep=time.sleep):
        write(1, b"teardown\n")
        sleep(2)

os.environ["XDG_DATA_HOME"] = {data!r}
M = _quenlith.dataset.Miplib
M._set_archive_source({url!r}, {digest!r}, {ca!r}, stall_seconds=1)
threading.Thread(target=M, kwargs={{"verbose": False}}, daemon=True).start()
time.sleep(0.5)  # the worker waits on the server by now
sys.slow_teardown = SlowTeardown()
"""


# The main thread, which shuts the interpreter down, downloads in a destructor of that teardown.
TEARDOWN_CHILD = r"""
import os, sys
from quenlith import _quenlith

os.environ["XDG_DATA_HOME"] = {data!r}
M = _quenlith.dataset.Miplib
M._set_archive_source({url!r}, {digest!r}, {ca!r}, stall_seconds=1)

class DownloadAtTeardown:
    def __del__(self, M=M, write=os.write):
        try:
            M(verbose=False)
        except ValueError as e:
            write(1, str(e).encode())

sys.download_at_teardown = DownloadAtTeardown()
"""


# The process ends normally, with the output of its own code only, and leaves no folder.
@pytest.mark.parametrize("child, expected_output", [
    (SHUTDOWN_CHILD, lambda url: b"teardown\n"),
    (TEARDOWN_CHILD, lambda url: (PREFIX + url + ": Network Error: no data received for 1 seconds").encode()),
], ids=["daemon thread", "main thread"])
def test_a_download_ending_while_the_interpreter_shuts_down_is_harmless(server, tmp_path, child, expected_output):
    data = tmp_path / "child"
    url = server.url("stall")
    code = child.format(data=str(data), url=url, digest=hashlib.sha256(ARCHIVE).hexdigest(), ca=server.ca_file)
    done = run_python(code, capture_output=True, timeout=60)
    assert (done.returncode, done.stdout, done.stderr) == (0, expected_output(url), b"")
    assert not (data / "quenlith" / "dataset" / "miplib").exists()


# Threads download in a loop (the digest never matches, so each call downloads again) while the main
# thread prints its lines and ends at a random moment; an exit handler written in C may keep the
# interpreter lock for a second meanwhile, before or after quenlith's own.
EXIT_CHILD = r"""
import atexit, ctypes, os, random, sys, threading, time
{before_import}
from quenlith import _quenlith
{after_import}
os.environ["XDG_DATA_HOME"] = {data!r}
M = _quenlith.dataset.Miplib
M._set_archive_source({url!r}, {digest!r}, {ca!r}, stall_seconds=1)

def download(again):
    while True:
        try:
            M({arguments})
        except ValueError as e:
            if not again:
                sys.stdout.write(str(e) + "\n")  # one write: the lines of the threads stay whole
                return

for _ in range(6):
    threading.Thread(target=download, args=({daemon},), daemon={daemon}).start()
end = time.monotonic() + random.uniform(0.1, 0.5)
for i in range(200):
    print("line", i)
    time.sleep(max(0.0, end - time.monotonic()) / (200 - i))
{end}
"""

C_EXIT_HANDLER = "atexit.register(ctypes.PyDLL(None).sleep, 1)"  # called with the lock held

# A child forked meanwhile ends by its exit handlers as well, and has none of the downloads (given 5 s).
FORKED_CHILD_ENDS = """
sys.stdout.flush()
pid = os.fork()
if pid == 0:
    sys.exit(0)
for _ in range(100):
    if os.waitpid(pid, os.WNOHANG)[0]:
        break
    time.sleep(0.05)
else:
    os.kill(pid, 9)
    print("the forked child did not end")
"""


@pytest.fixture(scope="module")
def looped_archive(server):
    return server.put(bytes(1 << 20))


# The program ends as it would without the downloads: its own status, its output whole, nothing on
# standard error. A worker that is not a daemon still finishes its download first. Whether a download
# is caught half-way is a matter of timing, so each case runs many times: one after another while the
# downloads run freely (many at once keep each other waiting on the server), at once while the exit
# handler holds them.
@pytest.mark.parametrize("before_import, after_import, daemon, path, end, status, runs, together, last_lines", [
    ("", "", True, "file", "", 0, 20, 1, 0),
    ("", C_EXIT_HANDLER, True, "file", "", 0, 16, 16, 0),
    (C_EXIT_HANDLER, "", True, "file", "sys.exit(3)", 3, 16, 16, 0),
    ("", "", True, "file", FORKED_CHILD_ENDS, 0, 4, 4, 0),
    ("", "", True, "made", "", 0, 8, 8, 0),
    ("", "", False, "stall", "", 0, 1, 1, 6),
], ids=["daemon threads", "C exit handler run first", "C exit handler run last, exit status 3",
        "a child forked meanwhile", "set-ups that find the folder made", "threads that are not daemons"])
def test_a_program_ends_normally_while_other_threads_download(server, looped_archive, archive_name, tmp_path,
                                                               before_import, after_import, daemon, path, end,
                                                               status, runs, together, last_lines):
    url = server.url(f"file/{looped_archive}" if path == "file" else path)
    digest, arguments = "0" * 64, "verbose=False"
    if path == "made":
        # The first set-ups download, the others find the folder; each asks whether standard output is
        # a terminal, which lets the lock go.
        url, digest, arguments = server.url(f"file/{archive_name}"), hashlib.sha256(ARCHIVE).hexdigest(), ""
    code = EXIT_CHILD.format(before_import=before_import, after_import=after_import, data=str(tmp_path / "child"),
                             url=url, digest=digest, ca=server.ca_file, arguments=arguments, daemon=daemon, end=end)
    ended = []
    for _ in range(runs // together):
        children = [start_python(code, stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(together)]
        try:
            ended += [(c.communicate(timeout=60), c.returncode) for c in children]
        finally:
            for c in children:
                c.kill()
                c.wait()
    stall = (PREFIX + url + ": Network Error: no data received for 1 seconds\n").encode()
    expected = "".join(f"line {i}\n" for i in range(200)).encode() + stall * last_lines
    for (out, err), returncode in ended:
        assert (returncode, err, out) == (status, b"", expected)


# An exit handler that runs after quenlith's own (registered before the import) sets the dataset up
# in a thread of its own and waits for it. That thread holds the interpreter lock when it finds the
# program ending: it does not wait for the end, a download fails at once, a folder made is found.
LATE_THREAD_CHILD = r"""
import atexit, os, threading

def at_exit():
    def set_up():
        try:
            M({arguments})
            print("set up")
        except ValueError as e:
            print(e)
    worker = threading.Thread(target=set_up)
    worker.start()
    worker.join()
    print("joined")

atexit.register(at_exit)
from quenlith import _quenlith
os.environ["XDG_DATA_HOME"] = {data!r}
M = _quenlith.dataset.Miplib
M._set_archive_source({url!r}, {digest!r}, {ca!r})
{before_exit}
"""


@pytest.mark.parametrize("arguments, before_exit, expected, made", [
    ("verbose=False", "", "{prefix}{url}: Network Error: the program is ending\n", False),
    ("", "", "{prefix}{url}: Network Error: the program is ending\n", False),
    ("", "M(verbose=False)", "set up\n", True),
], ids=["a download", "a download with progress asked", "a set-up that finds the folder made"])
def test_a_thread_started_by_a_late_exit_handler_does_not_wait_for_the_end(server, archive_name, tmp_path,
                                                                           arguments, before_exit, expected, made):
    data = tmp_path / "child"
    url = server.url(f"file/{archive_name}")
    code = LATE_THREAD_CHILD.format(arguments=arguments, data=str(data), url=url,
                                    digest=hashlib.sha256(ARCHIVE).hexdigest(), ca=server.ca_file,
                                    before_exit=before_exit)
    done = run_python(code, capture_output=True, timeout=30)  # a thread that waits for the end hangs
    output = expected.format(prefix=PREFIX, url=url) + "joined\n"
    assert (done.returncode, done.stdout, done.stderr) == (0, output.encode(), b"")
    assert (data / "quenlith" / "dataset" / "miplib").exists() == made


def test_interrupt_text_names_the_exception(server):
    class Stop(Exception):
        def __str__(self):
            raise RuntimeError("no text")

    def handler(signum, frame):
        raise Stop

    assert str(setup_interrupted_by(server, handler, 0.3)) == (
        PREFIX + "test_interrupt_text_names_the_exception.<locals>.Stop: <exception str() failed>")


# The progress line goes to file descriptor 1 through the program's own buffered stream, so it is
# observed in a child process whose standard output is a pipe.
CHILD = r"""
import os, sys
from quenlith import _quenlith

class Terminal:
    def __init__(self, answer): self.answer = answer
    def isatty(self): return self.answer
    def write(self, s): return len(s)
    def flush(self): pass

os.environ["XDG_DATA_HOME"] = {data!r}
M = _quenlith.dataset.Miplib
M._set_archive_source({url!r}, {digest!r}, {ca!r})
sys.stdout = Terminal({tty})
try:
    M(verbose={verbose})
except ValueError as e:
    sys.stderr.write(str(e))
"""


def run_child(code, server, tmp_path, path, digest_of, **fields):
    """Runs `code` in a child process that sets up Miplib from `path`; returns its stdout and stderr."""
    code = code.format(data=str(tmp_path / "child"), url=server.url(path),
                       digest=hashlib.sha256(digest_of).hexdigest(), ca=server.ca_file, **fields)
    done = run_python(code, capture_output=True, timeout=60)
    return done.stdout, done.stderr.decode()


def progress_output(server, tmp_path, path, digest_of, verbose=True, tty=True):
    return run_child(CHILD, server, tmp_path, path, digest_of, tty=tty, verbose=verbose)


def test_progress_of_a_partial_body(server, tmp_path):
    # 1.5 MB of an announced 50 MB arrive, then the connection closes.
    out, err = progress_output(server, tmp_path, "short/52428800/1572864", ARCHIVE)
    assert err == PREFIX + MISMATCH
    texts = out.split(b"\r")
    # One text per read of at most 4096 bytes; none after the failed read that ends the body.
    assert texts[0] == b"" and len(texts) - 1 >= 1572864 // 4096
    assert all(re.fullmatch(rb" *\d+(B|KB|MB) /  50MB \(\d\.\d%\)", t) for t in texts[1:])
    assert texts[-1] == b"  1MB /  50MB (3.0%)"


def test_progress_of_an_empty_body(server, tmp_path):
    out, err = progress_output(server, tmp_path, "short/0/0", ARCHIVE)
    assert out == b"\r   0B /    0B (NaN%)"
    assert err == PREFIX + MISMATCH


def test_progress_repeats_after_the_last_read(server, tmp_path, archive_name):
    out, err = progress_output(server, tmp_path, f"file/{archive_name}", ARCHIVE)
    assert err == ""
    size = len(ARCHIVE)
    line = f"{str(size) + 'B':>5} / {str(size) + 'B':>5} (100.0%)".encode()
    assert out == b"\r" + line + b"\r" + line


@pytest.mark.parametrize("verbose, tty", [(False, True), (True, False)])
def test_no_progress_unless_verbose_on_a_terminal(server, tmp_path, archive_name, verbose, tty):
    out, err = progress_output(server, tmp_path, f"file/{archive_name}", ARCHIVE, verbose=verbose, tty=tty)
    assert (out, err) == (b"", "")


def test_gzip_progress_counts_bytes_as_sent(server, tmp_path):
    body = bytes(100_000)
    name = server.put(body)
    out, err = progress_output(server, tmp_path, f"gzip/{name}", body)
    assert err == PREFIX + MISMATCH
    size = str(len(gzip.compress(body))) + "B"
    assert out.split(b"\r")[-1] == f"{size:>5} / {size:>5} (100.0%)".encode()


def gzip_of_zeros(mib):
    """A gzip stream of `mib` MiB of zero bytes, a thousand times smaller: one independently compressed
    MiB, repeated."""
    piece = zlib.compressobj(9, zlib.DEFLATED, -15)
    piece = piece.compress(bytes(1 << 20)) + piece.flush(zlib.Z_FULL_FLUSH)
    crc = 0
    for _ in range(mib):
        crc = zlib.crc32(bytes(1 << 20), crc)
    return (b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff" + piece * mib + b"\x03\x00"
            + struct.pack("<II", crc, (mib << 20) & 0xFFFFFFFF))


# Run with an address space limited to far less than the decoded body, and reports the growth of its
# peak memory in KiB.
BOUNDED_CHILD = r"""
import os, resource, sys
from quenlith import _quenlith

with open("/proc/self/status") as status:
    size = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (size + (384 << 20),) * 2)
os.environ["XDG_DATA_HOME"] = {data!r}
M = _quenlith.dataset.Miplib
M._set_archive_source({url!r}, {digest!r}, {ca!r})
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
try:
    M(verbose=False)
except ValueError as e:
    sys.stderr.write(str(e))
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
"""


def test_an_encoded_body_is_not_decoded_into_memory(server, tmp_path):
    # 1 MB on the wire would decode to 1 GiB.
    name = server.put(gzip_of_zeros(1024))
    out, err = run_child(BOUNDED_CHILD, server, tmp_path, f"encoded/{name}", ARCHIVE)
    assert err == PREFIX + MISMATCH
    assert int(out) < 64 << 10
    assert not (tmp_path / "child" / "quenlith" / "dataset" / "miplib").exists()
