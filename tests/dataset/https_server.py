"""A local HTTPS server for the dataset tests, run in its own process (a download holds the
interpreter lock of the process that runs it).

usage: https_server.py CERT_PEM KEY_PEM FILES_DIR
Prints its port on the first line of standard output, then serves until standard input closes (the
test process ended or stopped it). Routes:
  /file/NAME                 NAME from FILES_DIR, with its Content-Length
  /status/CODE               an empty response with that status
  /redirect/N/REST           N redirects (HTTPS), then /REST
  /redirect-http/REST        a redirect to plain http://.../REST
  /loop                      redirects to itself
  /length/VALUE/NAME         NAME's bytes with the header "Content-Length: VALUE" (percent-decoded)
  /no-length/NAME            NAME's bytes without Content-Length, connection closed at the end
  /short/ANNOUNCED/SENT      announces ANNOUNCED bytes, sends SENT zero bytes, closes
  /gzip/NAME                 NAME gzip-encoded (Content-Encoding), Content-Length of the encoded bytes
  /encoded/NAME              NAME's bytes as they are, declared gzip-encoded (Content-Encoding)
  /stall                     announces 100000 bytes, sends 10, then waits without sending more
  /silent                    reads the request, then waits without answering
  /trickle/SECONDS           announces 100000 bytes, then sends one every SECONDS seconds, 20 s at most
  /paced/SIZE/SECONDS/NAME   NAME's bytes with their Content-Length, SIZE bytes every SECONDS seconds
  /chunked/VALUE/NAME        NAME's bytes in chunks, with the header "Content-Length: VALUE" as well
  /endless                   announces 100 bytes, then sends chunks without end
  /endless-headers           a status line, then header lines without end
"""
import gzip
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files = "."

    def log_message(self, *args):
        pass

    def send(self, status, headers, body=b""):
        self.send_response_only(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
            self.wfile.flush()
        except OSError:  # the client stopped reading (its process ended)
            pass
        self.close_connection = True

    def send_chunked(self, length, pieces):
        self.send_response_only(200)
        self.send_header("Content-Length", length)
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            for piece in pieces:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except OSError:  # the client stopped reading
            pass
        self.close_connection = True

    def read(self, name):
        with open(os.path.join(self.files, os.path.basename(name)), "rb") as f:
            return f.read()

    def base(self):
        return f"https://127.0.0.1:{self.server.server_address[1]}"

    def do_GET(self):
        parts = self.path.lstrip("/").split("/")
        kind, rest = parts[0], parts[1:]
        if kind == "file":
            body = self.read(rest[0])
            self.send(200, [("Content-Length", str(len(body)))], body)
        elif kind == "status":
            self.send(int(rest[0]), [("Content-Length", "0")])
        elif kind == "redirect":
            n = int(rest[0])
            target = "/redirect/%d/%s" % (n - 1, "/".join(rest[1:])) if n > 1 else "/" + "/".join(rest[1:])
            self.send(302, [("Location", self.base() + target), ("Content-Length", "0")])
        elif kind == "redirect-http":
            port = self.server.server_address[1]
            self.send(302, [("Location", f"http://127.0.0.1:{port}/" + "/".join(rest)), ("Content-Length", "0")])
        elif kind == "loop":
            self.send(302, [("Location", self.base() + "/loop"), ("Content-Length", "0")])
        elif kind == "length":
            body = self.read(rest[1])
            self.send(200, [("Content-Length", urllib.parse.unquote(rest[0]))], body)
        elif kind == "no-length":
            self.send(200, [], self.read(rest[0]))
        elif kind == "short":
            self.send(200, [("Content-Length", rest[0])], bytes(int(rest[1])))
        elif kind == "gzip":
            body = gzip.compress(self.read(rest[0]))
            self.send(200, [("Content-Length", str(len(body))), ("Content-Encoding", "gzip")], body)
        elif kind == "encoded":
            body = self.read(rest[0])
            self.send(200, [("Content-Length", str(len(body))), ("Content-Encoding", "gzip")], body)
        elif kind == "silent":
            time.sleep(20)
            self.close_connection = True
        elif kind == "stall":
            self.send_response_only(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(bytes(10))
            self.wfile.flush()
            time.sleep(20)
            self.close_connection = True
        elif kind == "trickle":
            self.send_response_only(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            pause = float(rest[0])
            try:
                for _ in range(int(20 / pause)):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(pause)
            except OSError:  # the client stopped reading
                pass
            self.close_connection = True
        elif kind == "paced":
            size, pause, body = int(rest[0]), float(rest[1]), self.read(rest[2])
            self.send_response_only(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                for at in range(0, len(body), size):
                    self.wfile.write(body[at:at + size])
                    self.wfile.flush()
                    time.sleep(pause)
            except OSError:
                pass
            self.close_connection = True
        elif kind == "chunked":
            self.send_chunked(rest[0], [self.read(rest[1])])
        elif kind == "endless-headers":
            try:
                self.wfile.write(b"HTTP/1.1 200 OK\r\n")
                while True:
                    self.wfile.write(b"X-Filler: " + b"a" * 100 + b"\r\n")
            except OSError:  # the client stopped reading
                pass
            self.close_connection = True
        elif kind == "endless":
            self.send_chunked("100", iter(lambda: bytes(65536), None))
        else:
            self.send(404, [("Content-Length", "0")])


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    context = None

    # The TLS handshake runs in the connection's own thread, not in the accept loop: a client that stops
    # half-way through it (a process ended meanwhile) holds up no other client.
    def finish_request(self, request, client_address):
        try:
            connection = self.context.wrap_socket(request, server_side=True)
        except OSError:  # a failed handshake (ssl.SSLError is one): the client goes
            return
        with connection:
            super().finish_request(connection, client_address)


def main():
    cert, key, files = sys.argv[1:4]
    Handler.files = files
    server = Server(("127.0.0.1", 0), Handler)
    server.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server.context.load_cert_chain(cert, key)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()  # until the test process closes the pipe or ends
    os._exit(0)


if __name__ == "__main__":
    main()
