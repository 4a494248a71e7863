"""Running test code in a thread with a small C stack."""
import threading


def run_in_small_stack(work, size=256 * 1024):
    """Runs work() in a new thread whose stack is `size` bytes; fails with whatever work() raised."""
    errors = []

    def target():
        try:
            work()
        except BaseException as e:  # reported below, in the test's own thread
            errors.append(e)

    old = threading.stack_size(size)
    try:
        t = threading.Thread(target=target)
        t.start()
        t.join()
    finally:
        threading.stack_size(old)
    assert not errors, errors
