// mqtts with the certificates that Windows trusts. OpenSSL reads no
// certificate store of Windows (its default paths are files under its own
// install folder, which a station does not have), so when no CA file is
// given the reader hands libmosquitto a TLS context of its own, holding the
// system's trusted root certificates.
#pragma once

#include <string>

struct mosquitto;

namespace reader {

// What UseSystemCertificates needs of the connection.
struct SystemTls {
    std::string host;      // the broker's name or address, as connected to: checked against its certificate
    std::string certFile;  // the client's certificate (PEM), UTF-8 name; empty for none
    std::string keyFile;   // its private key (PEM); empty: in certFile
};

// Gives `mosq` a TLS context (MOSQ_OPT_SSL_CTX, which libmosquitto then
// uses as it is) that trusts the certificates of the store "ROOT" (the
// user's and the machine's trusted roots), verifies the broker's
// certificate and its name against `tls.host`, speaks TLS 1.2 or later and
// presents the client certificate if one is named. Before mosquitto_connect.
// False, with the reason in `why`, when the store cannot be read, holds no
// certificate, or the client certificate or key cannot be loaded.
bool UseSystemCertificates(mosquitto* mosq, const SystemTls& tls, std::string& why);

}  // namespace reader
