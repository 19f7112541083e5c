// The close the system asks a program for: SIGTERM (a log-out or shutdown)
// and SIGHUP (the session went). The handler only notes the request and
// wakes a window loop through a pipe; the program runs its own close there.
// Once asked, no other program is started from this process. Knows nothing
// of the system.
#pragma once

namespace proc {

// Installs the handlers (once; later calls do nothing). Programs started
// later get the signals' default action again.
void WatchCloseRequests();
// A request has come.
bool CloseRequested();
// Readable once a request has come (the read end of a pipe, close-on-exec);
// -1 until WatchCloseRequests.
int CloseRequestFd();
// Empties the pipe after a loop saw it readable.
void DrainCloseRequests();

}  // namespace proc
