/*
 * Loads the given files into a throwaway OpenSSL client context to find out at once whether they
 * are usable. The checks run in a fixed order, CA, key, certificate, then whether the last two
 * match, and the first failure ends them with its reason. Nothing of the context is kept.
 */
#include "read/mqtt_tls_files.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace reader::mqtt {

namespace {

// OpenSSL's reason for the last failure, or `fallback`.
std::string LastError(const char* fallback)
{
    // Takes the newest entry, then empties the thread's error queue so that a later failure is not
    // explained by this one.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return fallback;
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : fallback;
}

}  // namespace

bool CheckTlsFiles(const std::string& ca, const std::string& cert, const std::string& key, std::string& why)
{
    if (ca.empty() && cert.empty() && key.empty())
        return true;
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!ctx) {
        why = "TLS: " + LastError("out of memory");
        return false;
    }
    // Whatever creating the context left in the queue must not pass for the reason of a file.
    ERR_clear_error();
    if (!ca.empty() && SSL_CTX_load_verify_locations(ctx.get(), ca.c_str(), nullptr) != 1) {
        why = "--mqtt-ca " + ca + ": no CA certificates (" + LastError("not read") + ")";
        return false;
    }
    // The key before the certificate: the other way round OpenSSL would
    // already refuse a key of another certificate as no key at all.
    if (!key.empty() && SSL_CTX_use_PrivateKey_file(ctx.get(), key.c_str(), SSL_FILETYPE_PEM) != 1) {
        why = "--mqtt-key " + key + ": no private key (" + LastError("not read") + ")";
        return false;
    }
    if (!cert.empty() && SSL_CTX_use_certificate_chain_file(ctx.get(), cert.c_str()) != 1) {
        why = "--mqtt-cert " + cert + ": no certificate (" + LastError("not read") + ")";
        return false;
    }
    // Needs both files; a certificate or key given alone is only checked for being readable.
    if (!cert.empty() && !key.empty() && SSL_CTX_check_private_key(ctx.get()) != 1) {
        why = "--mqtt-key " + key + ": not the key of the certificate in " + cert;
        ERR_clear_error();
        return false;
    }
    return true;
}

}  // namespace reader::mqtt
