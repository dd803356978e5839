#include "read/mqtt_tls_win32.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <memory>

#include <mosquitto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace reader {
namespace {

struct ContextFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using Context = std::unique_ptr<SSL_CTX, ContextFree>;

// crypt32.dll, the certificate stores, loaded from the system folder only
// while the store is read: the reader imports no DLL that may bring user32
// with it (a console program that has loaded user32 is taken for a windowed
// one and no longer gets the console's log-off and shutdown events).
class Crypt32 {
public:
    Crypt32() : module_(LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
    ~Crypt32()
    {
        if (module_)
            FreeLibrary(module_);
    }
    Crypt32(const Crypt32&) = delete;
    Crypt32& operator=(const Crypt32&) = delete;

    template <class Function>
    Function* find(const char* name) const
    {
        return module_ ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }

private:
    HMODULE module_;
};

// OpenSSL's last error as text, after `what`.
std::string OpenSslError(const std::string& what)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + " (" + text + ")";
}

// The certificates of the store "ROOT" into `store`; how many were taken.
// A certificate OpenSSL cannot read (Windows keeps some it alone knows how
// to use) is left out, as is one already there.
int AddRootCertificates(X509_STORE* store, std::string& why)
{
    const Crypt32 crypt32;
    const auto open = crypt32.find<decltype(CertOpenSystemStoreW)>("CertOpenSystemStoreW");
    const auto next = crypt32.find<decltype(CertEnumCertificatesInStore)>("CertEnumCertificatesInStore");
    const auto close = crypt32.find<decltype(CertCloseStore)>("CertCloseStore");
    if (!open || !next || !close) {
        why = "crypt32.dll, the Windows certificate stores, cannot be loaded (error " + std::to_string(GetLastError()) +
              ")";
        return -1;
    }
    HCERTSTORE root = open(0, L"ROOT");
    if (!root) {
        why = "the Windows certificate store ROOT cannot be opened (error " + std::to_string(GetLastError()) + ")";
        return -1;
    }
    int added = 0;
    const CERT_CONTEXT* cert = nullptr;
    while ((cert = next(root, cert)) != nullptr) {
        const unsigned char* der = cert->pbCertEncoded;
        X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(cert->cbCertEncoded));
        if (x509 == nullptr)
            continue;
        if (X509_STORE_add_cert(store, x509) == 1)
            ++added;
        X509_free(x509);
    }
    close(root, 0);
    ERR_clear_error();  // the certificates left out
    if (added == 0)
        why = "the Windows certificate store ROOT holds no certificate OpenSSL can use";
    return added;
}

// The broker's name or address that its certificate must carry.
bool ExpectPeer(SSL_CTX* ctx, const std::string& host, std::string& why)
{
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
    // An address is checked against the certificate's IP addresses, a name
    // against its DNS names.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1)
        return true;
    ERR_clear_error();
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1)
        return true;
    why = OpenSslError("the broker's name cannot be checked against its certificate");
    return false;
}

bool UseClientCertificate(SSL_CTX* ctx, const SystemTls& tls, std::string& why)
{
    if (tls.certFile.empty())
        return true;
    const std::string& key = tls.keyFile.empty() ? tls.certFile : tls.keyFile;
    if (SSL_CTX_use_certificate_chain_file(ctx, tls.certFile.c_str()) != 1) {
        why = OpenSslError("the client certificate " + tls.certFile + " cannot be loaded");
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        why = OpenSslError("the client key " + key + " cannot be loaded");
        return false;
    }
    if (SSL_CTX_check_private_key(ctx) != 1) {
        why = OpenSslError("the client key " + key + " does not belong to the certificate " + tls.certFile);
        return false;
    }
    return true;
}

}  // namespace

bool UseSystemCertificates(mosquitto* mosq, const SystemTls& tls, std::string& why)
{
    OPENSSL_init_ssl(0, nullptr);
    Context ctx(SSL_CTX_new(TLS_client_method()));
    if (!ctx) {
        why = OpenSslError("no TLS context");
        return false;
    }
    if (SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1) {
        why = OpenSslError("TLS 1.2 cannot be required");
        return false;
    }
    SSL_CTX_set_options(ctx.get(), SSL_OP_NO_COMPRESSION);
    if (AddRootCertificates(SSL_CTX_get_cert_store(ctx.get()), why) <= 0)
        return false;
    if (!ExpectPeer(ctx.get(), tls.host, why) || !UseClientCertificate(ctx.get(), tls, why))
        return false;
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);

    // libmosquitto takes a reference of its own; without its defaults it
    // uses the context as made here (with them it would ask for a CA file).
    if (mosquitto_int_option(mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0) != MOSQ_ERR_SUCCESS ||
        mosquitto_opts_set(mosq, MOSQ_OPT_SSL_CTX, ctx.get()) != MOSQ_ERR_SUCCESS) {
        why = "libmosquitto takes no TLS context";
        return false;
    }
    return true;
}

}  // namespace reader
