// Result codes of the HTTP and FTP calls: 0 on success, one negative code
// per way a transfer can fail, so callers can tell a refused connection
// from a time-out or a file the server would not give.
#pragma once

namespace net {

inline constexpr int kOk = 0;
inline constexpr int kNoConnection = -1;      // refused, unreachable, dropped at once
inline constexpr int kTimeOut = -2;           // no connection or no data in time
inline constexpr int kTooLarge = -3;          // body above the caller's cap
inline constexpr int kBadAddress = -4;        // malformed address, scheme or host form
inline constexpr int kHostNotFound = -5;      // the name does not resolve
inline constexpr int kSecurity = -6;          // certificate or TLS handshake refused
inline constexpr int kTooManyRedirects = -7;
inline constexpr int kTransfer = -8;          // the connection broke or the reply was garbled
inline constexpr int kLoginFailed = -9;       // FTP user or password refused
inline constexpr int kRefused = -10;          // FTP server refused the command (no such file, ...)
inline constexpr int kLocalFile = -11;        // local file cannot be read, written or placed
inline constexpr int kHttpStatus = -12;       // a download to a file got no 2xx answer
inline constexpr int kNotConnected = -13;     // FTP call before a successful Connect
inline constexpr int kNoSession = -14;        // the transfer library could not start
inline constexpr int kNoSuchFile = -15;       // FTP get: the server has no such file (550)
inline constexpr int kTlsRequired = -16;      // FTP login refused: the server wants TLS
inline constexpr int kCertificateName = -17;  // the certificate names another host

// A short English name of a code, for logs and test output.
const char* ErrorName(int code);

}  // namespace net
