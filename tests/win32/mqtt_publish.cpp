// mqtt_publish: the Windows build's libmosquitto and OpenSSL at work. Connects
// to a broker, publishes one message with QoS 1 and waits for its PUBACK.
//
//   mqtt_publish HOST PORT TOPIC MESSAGE [--ca FILE | --system-ca]
//       plain MQTT; with --ca, TLS trusting the CA in FILE (PEM); with
//       --system-ca, TLS trusting the store "ROOT" (reader::UseSystemCertificates)
//   mqtt_publish --trust FILE | --distrust FILE
//       adds the CA certificate in FILE to the user's store "ROOT", or takes
//       it out again (for a test's own wine prefix: a real Windows asks the
//       user first)
//
// Exit status 0 when the broker acknowledged the message, 1 with one line on
// standard error otherwise, 2 for a wrong command line.

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <mosquitto.h>

#include "read/mqtt_tls_win32.h"

namespace {

int Fail(const std::string& text)
{
    std::fprintf(stderr, "mqtt_publish: %s\n", text.c_str());
    return 1;
}

struct Progress {
    int connack = -1;  // the broker's answer to CONNECT, -1 before it
    int acked = -1;    // the message id of the last PUBACK
};

bool ReadPem(const std::string& file, std::vector<BYTE>& der)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    DWORD size = 0;
    if (!in || !CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return false;
    der.resize(size);
    return CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
}

int ChangeTrust(const std::string& file, bool trust)
{
    std::vector<BYTE> der;
    if (!ReadPem(file, der))
        return Fail("no PEM certificate in " + file);
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!root)
        return Fail("the user's store Root cannot be opened");
    const CERT_CONTEXT* added = nullptr;
    bool done = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                                 CERT_STORE_ADD_REPLACE_EXISTING, &added);
    if (done && !trust)
        done = CertDeleteCertificateFromStore(added);  // frees `added`
    else if (added)
        CertFreeCertificateContext(added);
    CertCloseStore(root, 0);
    return done ? 0 : Fail("the store Root takes no change (error " + std::to_string(GetLastError()) + ")");
}

// Runs the client's network loop until `done`; an error of the loop (a
// failed TLS handshake among them), or "timed out" after ten seconds.
template <class Done>
std::string LoopUntil(mosquitto* mosq, Done done)
{
    const ULONGLONG end = GetTickCount64() + 10000;
    while (!done()) {
        const int rc = mosquitto_loop(mosq, 100, 1);
        if (rc != MOSQ_ERR_SUCCESS)
            return mosquitto_strerror(rc);
        if (GetTickCount64() > end)
            return "timed out";
    }
    return "";
}

int Publish(const std::string& host, int port, const std::string& topic, const std::string& message,
            const std::string& trust, const std::string& ca)
{
    Progress progress;
    mosquitto* mosq = mosquitto_new(nullptr, true, &progress);
    if (!mosq)
        return Fail("mosquitto_new failed");
    mosquitto_connect_callback_set(mosq, [](mosquitto*, void* p, int rc) { static_cast<Progress*>(p)->connack = rc; });
    mosquitto_publish_callback_set(mosq, [](mosquitto*, void* p, int mid) { static_cast<Progress*>(p)->acked = mid; });
    std::string why;
    if (trust == "--ca" && mosquitto_tls_set(mosq, ca.c_str(), nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS)
        return Fail("mosquitto_tls_set refused " + ca);
    if (trust == "--system-ca" && !reader::UseSystemCertificates(mosq, {host, "", ""}, why))
        return Fail(why);

    int rc = mosquitto_connect(mosq, host.c_str(), port, 30);
    if (rc != MOSQ_ERR_SUCCESS)
        return Fail("no connection: " + std::string(mosquitto_strerror(rc)));
    if (const std::string error = LoopUntil(mosq, [&] { return progress.connack >= 0; }); !error.empty())
        return Fail("no CONNACK: " + error);
    if (progress.connack != 0)
        return Fail("connection refused: " + std::string(mosquitto_connack_string(progress.connack)));
    int mid = 0;
    rc = mosquitto_publish(mosq, &mid, topic.c_str(), static_cast<int>(message.size()), message.data(), 1, false);
    if (rc != MOSQ_ERR_SUCCESS)
        return Fail("publish failed: " + std::string(mosquitto_strerror(rc)));
    if (const std::string error = LoopUntil(mosq, [&] { return progress.acked == mid; }); !error.empty())
        return Fail("no PUBACK for message " + std::to_string(mid) + ": " + error);
    mosquitto_disconnect(mosq);
    mosquitto_destroy(mosq);
    std::printf("PUBACK for message %d\n", mid);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && (args[0] == "--trust" || args[0] == "--distrust"))
        return ChangeTrust(args[1], args[0] == "--trust");
    const bool plain = args.size() == 4;
    const bool ca = args.size() == 6 && args[4] == "--ca";
    const bool system = args.size() == 5 && args[4] == "--system-ca";
    if (!plain && !ca && !system) {
        std::fprintf(stderr, "usage: mqtt_publish HOST PORT TOPIC MESSAGE [--ca FILE | --system-ca]\n"
                             "       mqtt_publish --trust FILE | --distrust FILE\n");
        return 2;
    }
    mosquitto_lib_init();
    const int status =
        Publish(args[0], std::stoi(args[1]), args[2], args[3], plain ? "" : args[4], ca ? args[5] : std::string());
    mosquitto_lib_cleanup();
    return status;
}
