"""The dataset tests' shared pieces: the local HTTPS server process and the archive sources."""
import hashlib
import os
import subprocess
import sys

import trustme

from quenlith import _quenlith

HERE = os.path.dirname(os.path.abspath(__file__))
CLASSES = {"miplib": _quenlith.dataset.Miplib, "qplib": _quenlith.dataset.Qplib}
# A source that can never be reached: constructing a class while its folder is absent fails fast
# instead of reaching any real server.
NOWHERE = "https://127.0.0.1:1/none.zip"


class Server:
    """The local HTTPS server process and the folder of files it serves."""

    def __init__(self, tmp):
        ca = trustme.CA()
        cert = ca.issue_cert("127.0.0.1")
        self.ca_file = str(tmp / "ca.pem")
        ca.cert_pem.write_to_path(self.ca_file)
        cert_file, key_file = str(tmp / "cert.pem"), str(tmp / "key.pem")
        cert.cert_chain_pems[0].write_to_path(cert_file)
        cert.private_key_pem.write_to_path(key_file)
        self.files = tmp / "files"
        self.files.mkdir()
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "https_server.py"), cert_file, key_file, str(self.files)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.port = int(self.process.stdout.readline())
        self.count = 0

    def url(self, path):
        return f"https://127.0.0.1:{self.port}/{path}"

    def put(self, data):
        """Serves `data` as a new file; returns its name."""
        self.count += 1
        name = f"archive{self.count}.zip"
        (self.files / name).write_bytes(data)
        return name

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


def serve(server, cls, path, data=None, digest=None):
    """Points the class at `path` on the server; the expected digest is that of `data` unless given."""
    if digest is None:
        digest = hashlib.sha256(data if data is not None else b"").hexdigest()
    cls._set_archive_source(server.url(path), digest, server.ca_file)
