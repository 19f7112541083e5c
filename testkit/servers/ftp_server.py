"""FTP server for tests on 127.0.0.1 (Debian's python3-pyftpdlib).

usage: ftp_server.py ROOT USER [--no-mlsd] [--no-active] [--no-passive]
                     [--port=N] [--refuse=CMD,CMD] [--cut-uploads=N] [--no-replace]
                     [--size-550]
(password in BX41_FTP_PASSWORD)
Prints "PORT <n>" once listening; ends when its standard input closes.
--no-mlsd makes the server answer MLSD as unknown, like older servers;
--no-active and --no-passive refuse the data connections of that mode, so a
test of one mode cannot pass in the other. --port listens on that port (a
server stopped and started again); --refuse answers those commands as
unknown; --cut-uploads=N stores the first N bytes of every upload, then
drops the data connection and reports the transfer complete, as a server
that takes a broken connection for the end; --no-replace refuses a rename
onto a file that exists, as some servers do; --size-550 answers every SIZE
"550 Could not get file size." (vsftpd's words for a missing file), as a
server that will not size a file it serves.
"""
import logging
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.ioloop import RetryError
from pyftpdlib.servers import FTPServer

root, user = sys.argv[1], sys.argv[2]
flags = sys.argv[3:]
password = os.environ.get("BX41_FTP_PASSWORD", "")


def value(name):
    for f in flags:
        if f.startswith(name + "="):
            return f[len(name) + 1:]
    return None


logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
logging.getLogger("pyftpdlib").setLevel(logging.WARNING)

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")

cut = value("--cut-uploads")
cut = int(cut) if cut is not None else None
no_replace = "--no-replace" in flags
size_550 = "--size-550" in flags


class CuttingDTP(DTPHandler):
    def handle_read(self):
        if cut is None or not self.receive:
            return DTPHandler.handle_read(self)
        try:
            chunk = self.recv(self.ac_in_buffer_size)
        except RetryError:
            return
        except socket.error:
            return self.handle_error()
        if not chunk:
            self.transfer_finished = True
            return
        room = max(cut - self.tot_bytes_received, 0)
        self.tot_bytes_received += len(chunk)
        self.file_obj.write(chunk[:room])
        if self.tot_bytes_received >= cut:
            self.handle_close()

    handle_read_event = handle_read


class Handler(FTPHandler):
    def ftp_SIZE(self, path):
        if size_550:
            self.respond("550 Could not get file size.")
            return
        return FTPHandler.ftp_SIZE(self, path)

    def ftp_RNTO(self, path):
        if no_replace and os.path.lexists(path):
            self._rnfr = None
            self.respond("550 File exists.")
            return
        return FTPHandler.ftp_RNTO(self, path)


Handler.authorizer = authorizer
Handler.dtp_handler = CuttingDTP
# Servers pause before refusing a login; tests need not wait the 3 s default.
Handler.auth_failed_timeout = 0.05
refused = set()
if "--no-mlsd" in flags:
    refused |= {"MLSD"}
if "--no-active" in flags:
    refused |= {"PORT", "EPRT"}
if "--no-passive" in flags:
    refused |= {"PASV", "EPSV"}
if value("--refuse"):
    refused |= set(value("--refuse").upper().split(","))
Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in refused}


def watch_stdin():
    sys.stdin.buffer.read()
    os._exit(0)


server = FTPServer(("127.0.0.1", int(value("--port") or 0)), Handler)
print("PORT", server.socket.getsockname()[1], flush=True)
threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever(handle_exit=False)
