"""A stub FTP server for tests on 127.0.0.1: answers USER and PASS with
fixed lines, as servers that refuse a login in their own ways do.

usage: ftp_stub.py USER_REPLY PASS_REPLY LOG_FILE
Prints "PORT <n>" once listening; ends when its standard input closes.
A reply may hold several lines separated by "|" (a multi-line reply:
"530-first|530 last"). After a reply whose code is 421 the connection is
closed, as servers do. AUTH is answered "502" (no TLS here), PWD, TYPE,
CWD and NOOP as a logged-in server would, QUIT with 221, anything else
with 502. Every command line received is appended to LOG_FILE, the
password replaced by "***".
"""
import os
import socket
import sys
import threading

USER_REPLY, PASS_REPLY, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
log_lock = threading.Lock()


def send(conn, reply):
    conn.sendall(("\r\n".join(reply.split("|")) + "\r\n").encode("utf-8"))
    return reply.split("|")[-1].startswith("421")


def serve(conn):
    try:
        talk(conn)
    except OSError:
        pass  # the client went away (the start-up probe does at once)
    finally:
        conn.close()


def talk(conn):
    send(conn, "220 stub ready")
    buffer = b""
    while True:
        chunk = conn.recv(4096)
        if not chunk:
            return
        buffer += chunk
        while b"\r\n" in buffer:
            line, buffer = buffer.split(b"\r\n", 1)
            text = line.decode("utf-8", "replace")
            verb = text.split(" ", 1)[0].upper()
            with log_lock, open(LOG, "a", encoding="utf-8") as f:
                f.write(("PASS ***" if verb == "PASS" else text) + "\n")
            if verb == "USER":
                reply = USER_REPLY
            elif verb == "PASS":
                reply = PASS_REPLY
            elif verb == "PWD":
                reply = '257 "/" is the current directory'
            elif verb in ("TYPE", "NOOP"):
                reply = "200 OK"
            elif verb == "CWD":
                reply = "250 OK"
            elif verb == "QUIT":
                send(conn, "221 Goodbye")
                return
            else:
                reply = "502 Command not implemented"
            if send(conn, reply):
                return


def watch_stdin():
    sys.stdin.buffer.read()
    os._exit(0)


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print("PORT", listener.getsockname()[1], flush=True)
threading.Thread(target=watch_stdin, daemon=True).start()
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
