// The publisher of a build without libmosquitto: --mqtt says there is none.
#include "read/mqtt_publisher.h"

namespace reader::mqtt {

// Empty, but needed: the defaulted destructor below destroys a unique_ptr to Impl, which requires
// the type to be complete there.
struct Publisher::Impl {};

bool Built() { return false; }

std::unique_ptr<Publisher> Publisher::Start(const Station&, std::function<void(const std::string&)>, int& status,
                                            std::string& why)
{
    // Status 2 sets this refusal apart from the 1 that the libmosquitto publisher gives for TLS
    // files or a spool it cannot use.
    status = 2;
    why = "--mqtt: this build of velmorix-read has no MQTT (it was made without libmosquitto)";
    return nullptr;
}

Publisher::Publisher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Publisher::~Publisher() = default;
bool Publisher::submit(const std::string&, std::string&) { return false; }
void Publisher::setMeta(const std::string&) {}
std::optional<std::string> Publisher::refused() const { return std::nullopt; }
std::uint64_t Publisher::dropped() const { return 0; }
void Publisher::finish() {}

}  // namespace reader::mqtt
