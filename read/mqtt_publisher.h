// The reader's MQTT publisher: the batches of ticks go into the spool on
// disk (read/mqtt_spool.h) and from there to the broker, on a thread of the
// publisher's own, so the poll loop never waits on the network. A batch
// leaves the spool when the broker has acknowledged it (QoS 1, PUBACK).
//
// Topics under the station's prefix: status (retained "online"; the will,
// retained "offline"; a clean end says "offline" itself), meta (retained, at
// every connect and when it changes) and ticks (one message per batch).
// In flight at most a few batches at a time: a live batch first, then the
// oldest waiting (at a bounded rate), except that the batches of an earlier
// run go before this run's. A lost connection is tried again after 0.5 s, then twice as long
// each time up to 5 s; a refused login ends the publishing for good.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "read/mqtt_options.h"

namespace reader::mqtt {

// Whether this build of the reader was made with libmosquitto.
bool Built();

class Publisher {
public:
    struct Impl;

    // Opens the station's spool and starts connecting. Null when that fails,
    // with the exit status (1: the spool, 2: no MQTT in this build) and one
    // line in `why`. `say` writes one line to standard error, from any thread.
    static std::unique_ptr<Publisher> Start(const Station& station, std::function<void(const std::string&)> say,
                                            int& status, std::string& why);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Spools a batch (a quick append) and hands it to the network thread.
    // False with the reason when the spool could not take it.
    bool submit(const std::string& payload, std::string& why);
    // The retained meta message, published now if connected, else at the
    // next connect.
    void setMeta(const std::string& json);
    // Why the publishing ended for good, once it has: the broker refused
    // the login, or TLS cannot be set up with the files given.
    std::optional<std::string> refused() const;
    // Batches the spool's limit has dropped so far.
    std::uint64_t dropped() const;
    // Sends what waits while the broker is there (up to a few seconds),
    // says "offline", disconnects and ends the thread. What is not
    // acknowledged by then stays in the spool for the next run.
    void finish();

private:
    explicit Publisher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace reader::mqtt
