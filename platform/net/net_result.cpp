/*
 * Maps each result code of the network calls to a fixed English phrase for logs; the strings are
 * literals, so callers may keep them and must not free them.
 */
#include "platform/net/net_result.h"

namespace net {

const char* ErrorName(int code) {
  switch (code) {
    case kOk: return "ok";
    case kNoConnection: return "no connection";
    case kTimeOut: return "time-out";
    case kTooLarge: return "body too large";
    case kBadAddress: return "bad address";
    case kHostNotFound: return "host not found";
    case kSecurity: return "certificate or TLS failure";
    case kTooManyRedirects: return "too many redirects";
    case kTransfer: return "transfer broken";
    case kLoginFailed: return "login refused";
    case kRefused: return "refused by the server";
    case kLocalFile: return "local file failure";
    case kHttpStatus: return "answer not 2xx";
    case kNotConnected: return "not connected";
    case kNoSession: return "network library unavailable";
    case kNoSuchFile: return "no such file on the server";
    case kTlsRequired: return "the server requires TLS";
    case kCertificateName: return "certificate issued to another name";
    // A number outside the list, such as 1 or -18, ends here, so a new code reads "unknown" until
    // it gets a case above.
    default: return "unknown";
  }
}

}  // namespace net
