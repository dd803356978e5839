// The TLS files of --mqtt-ca, --mqtt-cert and --mqtt-key, checked with
// OpenSSL when the reader starts: libmosquitto reads them only when it
// connects, and says no more of a key that is no key than "A TLS error
// occurred", which looks like a broker that is away and would be tried
// again for ever.
#pragma once

#include <string>

namespace reader::mqtt {

// True when each given file (an empty name: not given) is what its option
// says: CA certificates, a certificate (chain), the private key of that
// certificate. Else false with the reason, naming the option and the file.
bool CheckTlsFiles(const std::string& ca, const std::string& cert, const std::string& key, std::string& why);

}  // namespace reader::mqtt
