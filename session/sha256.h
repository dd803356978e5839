// SHA-256 (FIPS 180-4), small and of our own: the session file's header
// names the device library by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace session {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    // The digest in lowercase hex; the object is spent after it.
    std::string HexDigest();

private:
    void Compress(const std::uint8_t* chunk);
    std::array<std::uint32_t, 8> h_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;  // bytes so far
};

}  // namespace session
