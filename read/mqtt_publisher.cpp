#include "read/mqtt_publisher.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "read/mqtt_spool.h"
#include "read/mqtt_tls_files.h"
#ifdef _WIN32
#include "read/mqtt_tls_win32.h"
#endif

namespace reader::mqtt {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kInFlight = 16;  // batches published and not yet acknowledged
constexpr std::size_t kLiveKept = 8;   // newest batches kept in memory to go first
constexpr auto kFirstRetry = 500ms;
constexpr auto kLongestRetry = 5s;
constexpr auto kConnectLimit = 10s;  // a connection not made by then is tried anew
constexpr auto kDrainLimit = 5s;     // at the end: the spool sent while the broker is there
constexpr auto kOfflineLimit = 2s;   // at the end: the "offline" acknowledged
constexpr int kKeepAliveSeconds = 10;
// The system's CA certificates as OpenSSL's hashed folder (Debian's place;
// on Windows the store's ROOT serves instead, read/mqtt_tls_win32.h).
constexpr const char* kSystemCaFolder = "/etc/ssl/certs";
constexpr int kLoopMs = 20;  // how long the thread waits for the socket at most
// This run's backlog goes at up to 300 batches a second (30 times the live
// rate at the default interval), in bursts of up to 30: a broker that hands
// everything to a slower collector queues it there, behind the backlog of
// every station, and the live batches would wait in that queue too. A
// 10-minute outage drains in some 20 s. An earlier run's batches go at full
// speed (no live batch goes before them anyway).
constexpr double kBacklogPerSecond = 300;
constexpr double kBacklogBurst = 30;

// The library's own set-up, once for the publisher's life.
struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

}  // namespace

bool Built() { return true; }

struct Publisher::Impl {
    Station station;
    std::function<void(const std::string&)> say;
    Library library;

    // Shared with the poll loop, under `lock`.
    mutable std::mutex lock;
    std::condition_variable wake;
    Spool spool;
    std::deque<SpooledBatch> live;  // spooled, not yet handed to the library
    std::string meta;
    bool metaDirty = false;
    bool stopping = false;
    std::optional<std::string> refusedWhy;
    bool saidDropping = false;

    // The network thread's own.
    mosquitto* mosq = nullptr;
    bool connected = false;
    bool failed = false;  // the connection has gone, or the attempt failed
    std::string failedWhy;
    Clock::time_point attemptStarted;
    bool saidAway = false;
    std::map<int, std::uint64_t> inFlight;  // message id -> batch id
    std::set<std::uint64_t> inFlightIds;
    double backlogTokens = kBacklogBurst;
    Clock::time_point tokensAt = Clock::now();
    int offlineMid = -1;
    bool offlineAcked = false;
    std::thread thread;

    std::string topic(const char* leaf) const { return station.topic + "/" + leaf; }

    static void OnConnect(mosquitto*, void* self, int rc) { static_cast<Impl*>(self)->connectAnswered(rc); }
    static void OnDisconnect(mosquitto*, void* self, int rc) { static_cast<Impl*>(self)->disconnected(rc); }
    static void OnPublish(mosquitto*, void* self, int mid) { static_cast<Impl*>(self)->acknowledged(mid); }

    void connectAnswered(int rc)
    {
        if (rc == 0) {
            connected = true;
            saidAway = false;
            publishText(topic("status"), "online", true);
            std::lock_guard<std::mutex> hold(lock);
            metaDirty = !meta.empty();
            return;
        }
        // 4: bad user name or password, 5: not authorised. Both are the
        // operator's to mend; trying again would not.
        if (rc == 4 || rc == 5) {
            std::lock_guard<std::mutex> hold(lock);
            refusedWhy = "the broker " + UrlText(station.url) + " refused the login: " + mosquitto_connack_string(rc);
            return;
        }
        failed = true;
        failedWhy = std::string("refused: ") + mosquitto_connack_string(rc);
    }

    void disconnected(int rc)
    {
        failed = true;
        if (failedWhy.empty())
            failedWhy = rc == 0 ? "disconnected" : mosquitto_strerror(rc);
    }

    void acknowledged(int mid)
    {
        if (mid == offlineMid) {
            offlineAcked = true;
            return;
        }
        const auto it = inFlight.find(mid);
        if (it == inFlight.end())
            return;  // the status or meta
        {
            std::lock_guard<std::mutex> hold(lock);
            spool.ack(it->second);
        }
        inFlightIds.erase(it->second);
        inFlight.erase(it);
    }

    int publishText(const std::string& t, const std::string& payload, bool retain)
    {
        int mid = -1;
        mosquitto_publish(mosq, &mid, t.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain);
        return mid;
    }

    // TLS that cannot be set up with the files given fails the same way at
    // every try: like a refused login, it ends the publishing.
    void cannotSetUpTls(const std::string& why)
    {
        failed = true;
        failedWhy = "TLS: " + why;
        std::lock_guard<std::mutex> hold(lock);
        refusedWhy = "TLS for the broker " + UrlText(station.url) + " cannot be set up: " + why;
    }

    // A new connection, from a new handle: what the library had queued for
    // the last one is the spool's to send again.
    void connect()
    {
        mosq = mosquitto_new(nullptr, true, this);
        failed = false;
        failedWhy.clear();
        attemptStarted = Clock::now();
        if (mosq == nullptr) {
            failed = true;
            failedWhy = "out of memory";
            return;
        }
        mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_connect_callback_set(mosq, OnConnect);
        mosquitto_disconnect_callback_set(mosq, OnDisconnect);
        mosquitto_publish_callback_set(mosq, OnPublish);
        const std::string status = topic("status");
        mosquitto_will_set(mosq, status.c_str(), 7, "offline", 1, true);
        if (!station.url.user.empty())
            mosquitto_username_pw_set(mosq, station.url.user.c_str(),
                                      station.password ? station.password->c_str() : nullptr);
#ifdef _WIN32
        // OpenSSL reads no certificate store of Windows: without a CA file,
        // a TLS context that trusts the store ROOT.
        if (station.url.tls && station.ca.empty()) {
            std::string why;
            if (!UseSystemCertificates(mosq, {station.url.host, station.cert, station.key}, why))
                return cannotSetUpTls(why);
        } else
#endif
            if (station.url.tls) {
            int rc = MOSQ_ERR_SUCCESS;
            // libmosquitto takes a client certificate only together with a
            // CA file or folder: without --mqtt-ca, the system's folder
            // (OpenSSL's default places are read as well, below).
            if (!station.ca.empty() || !station.cert.empty())
                rc = mosquitto_tls_set(mosq, station.ca.empty() ? nullptr : station.ca.c_str(),
                                       station.ca.empty() ? kSystemCaFolder : nullptr,
                                       station.cert.empty() ? nullptr : station.cert.c_str(),
                                       station.key.empty() ? nullptr : station.key.c_str(), nullptr);
            if (station.ca.empty())
                mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            if (rc != MOSQ_ERR_SUCCESS)
                return cannotSetUpTls(mosquitto_strerror(rc));
        }
        const int rc = mosquitto_connect_async(mosq, station.url.host.c_str(), station.url.port, kKeepAliveSeconds);
        if (rc != MOSQ_ERR_SUCCESS) {
            failed = true;
            failedWhy = mosquitto_strerror(rc);
        }
    }

    void dropConnection()
    {
        if (mosq != nullptr)
            mosquitto_destroy(mosq);
        mosq = nullptr;
        connected = false;
        inFlight.clear();
        inFlightIds.clear();
        std::lock_guard<std::mutex> hold(lock);
        spool.rewind();
    }

    // Hands the library batches until the window is full: live ones first,
    // unless the batches of an earlier run still wait.
    void pump()
    {
        std::string metaNow;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (metaDirty) {
                metaNow = meta;
                metaDirty = false;
            }
        }
        if (!metaNow.empty())
            publishText(topic("meta"), metaNow, true);
        const std::string ticks = topic("ticks");
        const auto now = Clock::now();
        backlogTokens = std::min(
            kBacklogBurst, backlogTokens + kBacklogPerSecond * std::chrono::duration<double>(now - tokensAt).count());
        tokensAt = now;
        while (inFlight.size() < kInFlight) {
            std::optional<SpooledBatch> batch;
            {
                std::lock_guard<std::mutex> hold(lock);
                const bool earlierRun = spool.position() < spool.firstIdOfThisRun();
                if (!earlierRun && !live.empty()) {
                    batch = std::move(live.front());
                    live.pop_front();
                }
                if (!batch && (earlierRun || backlogTokens >= 1)) {
                    batch = spool.nextWaiting([this](std::uint64_t id) { return inFlightIds.count(id) > 0; });
                    if (batch && batch->id >= spool.firstIdOfThisRun())
                        backlogTokens -= 1;
                }
                // Those the read position has passed are sent, in flight or acknowledged.
                while (!live.empty() && live.front().id < spool.position())
                    live.pop_front();
            }
            if (!batch)
                break;
            int mid = -1;
            const int rc = mosquitto_publish(mosq, &mid, ticks.c_str(), static_cast<int>(batch->payload.size()),
                                             batch->payload.data(), 1, false);
            if (rc != MOSQ_ERR_SUCCESS) {
                failed = true;
                failedWhy = mosquitto_strerror(rc);
                break;
            }
            inFlight[mid] = batch->id;
            inFlightIds.insert(batch->id);
        }
    }

    bool stopRequested()
    {
        std::lock_guard<std::mutex> hold(lock);
        return stopping;
    }

    bool refused()
    {
        std::lock_guard<std::mutex> hold(lock);
        return refusedWhy.has_value();
    }

    bool allSent()
    {
        std::lock_guard<std::mutex> hold(lock);
        return spool.waiting() == 0;
    }

    void run()
    {
        Clock::duration retry = kFirstRetry;
        auto nextTry = Clock::now();
        std::optional<Clock::time_point> drainUntil;
        for (;;) {
            if (mosq == nullptr) {
                std::unique_lock<std::mutex> hold(lock);
                if (stopping || refusedWhy)
                    break;
                if (wake.wait_until(hold, nextTry, [this] { return stopping; }))
                    break;
                hold.unlock();
                connect();
            }
            if (!failed) {
                const int rc = mosquitto_loop(mosq, kLoopMs, 1);
                if (rc != MOSQ_ERR_SUCCESS && !failed) {
                    failed = true;
                    failedWhy = mosquitto_strerror(rc);
                }
            }
            if (refused()) {
                dropConnection();
                break;
            }
            if (!failed && !connected && Clock::now() - attemptStarted > kConnectLimit) {
                failed = true;
                failedWhy = "no answer";
            }
            if (failed) {
                if (!saidAway)
                    say("broker " + UrlText(station.url) + " not reached (" + failedWhy +
                        "); the batches wait in the spool, trying again");
                saidAway = true;
                retry = connected ? Clock::duration(kFirstRetry) : retry;
                dropConnection();
                if (stopRequested())
                    break;
                nextTry = Clock::now() + retry;
                retry = std::min<Clock::duration>(retry * 2, kLongestRetry);
                continue;
            }
            if (connected) {
                retry = kFirstRetry;
                if (stopRequested()) {
                    if (!drainUntil)
                        drainUntil = Clock::now() + kDrainLimit;
                    if (allSent() || Clock::now() >= *drainUntil) {
                        sayOffline();
                        break;
                    }
                }
                pump();
            } else if (stopRequested()) {
                dropConnection();
                break;
            }
        }
        if (mosq != nullptr)
            dropConnection();
    }

    // The clean end: "offline" acknowledged (or a little wait for it), then
    // a disconnect, which tells the broker to forget the will.
    void sayOffline()
    {
        offlineMid = publishText(topic("status"), "offline", true);
        const auto until = Clock::now() + kOfflineLimit;
        while (!offlineAcked && !failed && Clock::now() < until)
            if (mosquitto_loop(mosq, kLoopMs, 1) != MOSQ_ERR_SUCCESS)
                break;
        mosquitto_disconnect(mosq);
        mosquitto_loop(mosq, kLoopMs, 1);
        dropConnection();
    }
};

Publisher::Publisher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Publisher::~Publisher() { finish(); }

std::unique_ptr<Publisher> Publisher::Start(const Station& station, std::function<void(const std::string&)> say,
                                            int& status, std::string& why)
{
    if (!CheckTlsFiles(station.ca, station.cert, station.key, why)) {
        status = 1;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->station = station;
    impl->say = std::move(say);
    if (!impl->spool.open(Utf8Path(station.spoolFolder), station.spoolLimit, why)) {
        status = 1;
        return nullptr;
    }
    Impl* self = impl.get();
    self->thread = std::thread([self] { self->run(); });
    return std::unique_ptr<Publisher>(new Publisher(std::move(impl)));
}

bool Publisher::submit(const std::string& payload, std::string& why)
{
    Impl& m = *impl_;
    std::lock_guard<std::mutex> hold(m.lock);
    const std::uint64_t droppedBefore = m.spool.dropped();
    std::uint64_t id = 0;
    if (!m.spool.append(payload, id, why))
        return false;
    m.live.push_back({id, payload});
    if (m.live.size() > kLiveKept)
        m.live.pop_front();  // still in the spool, sent from there
    if (m.spool.dropped() > droppedBefore && !m.saidDropping) {
        m.saidDropping = true;
        m.say("the spool " + PathText(m.spool.folder()) + " has reached its limit of " +
              std::to_string(m.station.spoolLimit) + " bytes: the oldest batches go (counted in meta)");
    }
    return true;
}

void Publisher::setMeta(const std::string& json)
{
    std::lock_guard<std::mutex> hold(impl_->lock);
    if (impl_->meta == json)
        return;
    impl_->meta = json;
    impl_->metaDirty = true;
}

std::optional<std::string> Publisher::refused() const
{
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->refusedWhy;
}

std::uint64_t Publisher::dropped() const
{
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->spool.dropped();
}

void Publisher::finish()
{
    if (!impl_ || !impl_->thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(impl_->lock);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

}  // namespace reader::mqtt
