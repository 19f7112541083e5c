"""FTP server for tests on 127.0.0.1 (Debian's python3-pyftpdlib).

usage: ftp_server.py ROOT USER [--no-mlsd] [--no-active] [--no-passive]
(password in BX41_FTP_PASSWORD)
Prints "PORT <n>" once listening; ends when its standard input closes.
--no-mlsd makes the server answer MLSD as unknown, like older servers;
--no-active and --no-passive refuse the data connections of that mode, so a
test of one mode cannot pass in the other.
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user = sys.argv[1], sys.argv[2]
password = os.environ.get("BX41_FTP_PASSWORD", "")

logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
logging.getLogger("pyftpdlib").setLevel(logging.WARNING)

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")


class Handler(FTPHandler):
    pass


Handler.authorizer = authorizer
# Servers pause before refusing a login; tests need not wait the 3 s default.
Handler.auth_failed_timeout = 0.05
refused = set()
if "--no-mlsd" in sys.argv[3:]:
    refused |= {"MLSD"}
if "--no-active" in sys.argv[3:]:
    refused |= {"PORT", "EPRT"}
if "--no-passive" in sys.argv[3:]:
    refused |= {"PASV", "EPSV"}
Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in refused}


def watch_stdin():
    sys.stdin.buffer.read()
    os._exit(0)


server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT", server.socket.getsockname()[1], flush=True)
threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever(handle_exit=False)
