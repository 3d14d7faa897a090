#pragma once
// A long-term key pair kept in a folder as two one-line files of hexadecimal digits:
// NAME.key, the secret (made readable by its owner only before the secret is written, and
// the folder too when it is made here), and NAME.pub, the public half, derived from the
// secret and written again whenever it is missing or stale. The server's pair and the
// ticket signer's are both kept so.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace engine::net {

struct KeyFileKind {
    std::string name;  // "server": server.key and server.pub
    std::string what;  // "a server key file", for the error naming a bad file
    // Makes a fresh pair into the two spans.
    std::function<void(std::span<std::uint8_t> secret, std::span<std::uint8_t> pub)> generate;
    // The public half of a secret read back.
    std::function<void(std::span<const std::uint8_t> secret, std::span<std::uint8_t> pub)> derive;
};

// Reads the pair in `dir` into `secret` and `pub` (each its kind's exact size), or makes and
// writes one when there is none. False with *error naming the file or folder.
bool LoadOrCreateKeyFiles(const std::filesystem::path& dir, const KeyFileKind& kind,
                          std::span<std::uint8_t> secret, std::span<std::uint8_t> pub,
                          std::string* error);

}  // namespace engine::net
