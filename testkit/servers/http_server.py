"""HTTP server for tests: serves a folder on 127.0.0.1, answers fixed
responses from a routes file, and logs every request with its headers.

usage: http_server.py ROOT ROUTES_FILE LOG_FILE [--tls CERT KEY]
Prints "PORT <n>" once listening; ends when its standard input closes.

Routes file, one tab-separated line per path (re-read on every request):
  path  status  body_file  [location=URL] [stall_ms=N] [no_length=1]
                           [truncate=N] [stall_after=N]
                           [trickle_bytes=N trickle_ms=M]
stall_ms waits before the answer, or with stall_after after N body bytes;
no_length: no Content-Length, the body ends with the connection;
truncate: the full length is announced but only N bytes are sent;
trickle: the body goes N bytes at a time with M ms between them.
"""
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT, ROUTES, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
log_lock = threading.Lock()


def load_routes():
    routes = {}
    try:
        with open(ROUTES, encoding="utf-8") as f:
            for line in f:
                cols = line.rstrip("\n").split("\t")
                if len(cols) < 3:
                    continue
                extra = dict(c.split("=", 1) for c in cols[3:] if "=" in c)
                routes[cols[0]] = (int(cols[1]), cols[2], extra)
    except FileNotFoundError:
        pass
    return routes


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log_request_headers(self):
        lines = [f"{self.command} {self.path}"]
        lines += [f"{k}: {v}" for k, v in self.headers.items()]
        with log_lock, open(LOG, "a", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n\n")

    def send_body(self, status, body, extra):
        no_length = extra.get("no_length") == "1"
        truncate = int(extra.get("truncate", "-1"))
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if "location" in extra:
            self.send_header("Location", extra["location"])
        if no_length:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        stall_after = int(extra.get("stall_after", "-1"))
        if stall_after >= 0:
            self.wfile.write(body[:stall_after])
            self.wfile.flush()
            time.sleep(int(extra.get("stall_ms", "0")) / 1000.0)
            body = body[stall_after:]
        trickle = int(extra.get("trickle_bytes", "0"))
        if trickle > 0:
            pause = int(extra.get("trickle_ms", "0")) / 1000.0
            try:
                for at in range(0, len(body), trickle):
                    self.wfile.write(body[at:at + trickle])
                    self.wfile.flush()
                    time.sleep(pause)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True
            return
        if truncate >= 0:
            self.wfile.write(body[:truncate])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(body)

    def do_GET(self):
        self.log_request_headers()
        path = self.path.split("?", 1)[0]
        route = load_routes().get(path)
        if route:
            status, body_file, extra = route
            stall = int(extra.get("stall_ms", "0"))
            if stall and "stall_after" not in extra:
                time.sleep(stall / 1000.0)
            with open(body_file, "rb") as f:
                body = f.read()
            self.send_body(status, body, extra)
            return
        local = os.path.realpath(os.path.join(ROOT, urllib.parse.unquote(path).lstrip("/")))
        root = os.path.realpath(ROOT)
        if (local == root or local.startswith(root + os.sep)) and os.path.isfile(local):
            with open(local, "rb") as f:
                self.send_body(200, f.read(), {})
        else:
            self.send_body(404, b"<html><body>404 Not Found</body></html>", {})


def watch_stdin():
    sys.stdin.buffer.read()
    os._exit(0)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if "--tls" in sys.argv[4:]:
    at = sys.argv.index("--tls")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[at + 1], sys.argv[at + 2])
    # The handshake runs in the request's thread; a client that refuses the
    # certificate only ends its own request.
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
print("PORT", server.server_address[1], flush=True)
threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
