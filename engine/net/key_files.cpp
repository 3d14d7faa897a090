/*
 * Loads a key pair from a folder, or makes one there. The secret file decides: if it is found, the
 * public half is derived from it; otherwise both halves are generated and the secret is written
 * first. Both paths then meet at the public file, which is compared with the key in memory.
 */
#include "engine/net/key_files.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace engine::net {
namespace {

namespace fs = std::filesystem;

std::string Hex(std::span<const std::uint8_t> bytes) {
    // sodium_bin2hex also writes a closing zero, so 32 bytes need 65 characters, of which the last
    // is then dropped.
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
    out.pop_back();
    return out;
}

bool FromHex(std::string_view text, std::span<std::uint8_t> out) {
    std::size_t written = 0;
    const char* end = nullptr;
    // The decoder can succeed after stopping early at a character that is not a digit, so the byte
    // count and the end position are checked too.
    return text.size() == out.size() * 2 &&
           sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written,
                          &end) == 0 &&
           written == out.size() && end == text.data() + text.size();
}

std::optional<std::string> ReadLine(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Created unreadable to others, so the secret is never in a file anyone else may open.
bool WriteSecretFile(const fs::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    // A short write counts as failure, and the file is closed whichever way the write went.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool LoadOrCreateKeyFiles(const fs::path& dir, const KeyFileKind& kind,
                          std::span<std::uint8_t> secret, std::span<std::uint8_t> pub,
                          std::string* error) {
    if (sodium_init() < 0) std::abort();
    const fs::path secretFile = dir / (kind.name + ".key");
    const fs::path publicFile = dir / (kind.name + ".pub");
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (fs::exists(secretFile, ec)) {
        std::optional<std::string> line = ReadLine(secretFile);
        const bool read = line && FromHex(*line, secret);
        // Wiped before the result is looked at, so that the text of a malformed file is cleared
        // too.
        if (line) sodium_memzero(line->data(), line->size());
        if (!read) return fail("'" + secretFile.string() + "' is not " + kind.what);
        kind.derive(secret, pub);
    } else {
        fs::create_directories(dir, ec);
        if (ec)
            return fail("cannot create the keys folder '" + dir.string() + "': " + ec.message());
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        kind.generate(secret, pub);
        std::string hex = Hex(secret) + "\n";
        const bool written = WriteSecretFile(secretFile, hex);
        sodium_memzero(hex.data(), hex.size());
        if (!written) return fail("cannot write '" + secretFile.string() + "'");
    }
    const std::string pubHex = Hex(pub);
    // A file that cannot be opened gives nullopt, which equals no string, so missing and stale
    // files take the same path.
    if (ReadLine(publicFile) != pubHex) {
        std::ofstream out(publicFile, std::ios::trunc);
        out << pubHex << "\n";
        if (!out) return fail("cannot write '" + publicFile.string() + "'");
    }
    return true;
}

}  // namespace engine::net
