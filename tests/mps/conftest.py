import gzip

import pytest


@pytest.fixture
def write_mps(tmp_path):
    """Writes MPS text to a file (gzip-compressed unless plain=True) and returns its path as a str."""
    counter = [0]

    def write(text, plain=False):
        counter[0] += 1
        data = text.encode() if isinstance(text, str) else text
        path = tmp_path / f"model{counter[0]}.mps{'' if plain else '.gz'}"
        path.write_bytes(data if plain else gzip.compress(data))
        return str(path)

    return write
