/*
 * Turns a built mesh into one binary file and back, under a name that carries a hash of what the
 * mesh was built from. The file holds the magic, format, byte order, key, tile layout and tile
 * count, then the tiles, then a checksum of everything before it. WriteNavCache and ReadNavCache
 * must keep the same field order, so a change to one needs the same change in the other and a new
 * format number. That number is hashed into the key too, so raising it also changes the file
 * names.
 */
#include "engine/nav/nav_cache.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <type_traits>

#include <DetourNavMesh.h>

namespace engine {
namespace {

constexpr char kMagic[8] = {'T', 'V', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFormat = 1;
// Written as a number, read back as the same number only on a machine of the same byte order.
constexpr uint32_t kByteOrder = 0x01020304;
// Limits what a damaged file can make the reader hold, since it loads the whole file into memory.
constexpr uintmax_t kMaxFileBytes = 1ull << 30;

// 64-bit FNV-1a: each byte is xored in before the multiply. The state carries over between calls,
// so hashing data in pieces gives the same value as hashing it at once.
class Fnv64 {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        // The object's raw bytes are hashed, so a struct with padding would bring in bytes of no
        // fixed value. The callers here pass plain numbers.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

class Writer {
public:
    template <class T>
    void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const char*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

// Keeps a reference to the string, which must outlive the reader. A read that fails leaves the
// position where it was.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    template <class T>
    bool Value(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&v, sizeof v);
    }
    bool Bytes(void* out, size_t size) {
        // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + size could
        // with a huge size.
        if (in_.size() - pos_ < size) return false;
        std::memcpy(out, in_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    size_t left() const { return in_.size() - pos_; }

private:
    const std::string& in_;
    size_t pos_ = 0;
};

// Fills the digits from the last to the first and keeps leading zeros: key 0x2a gives fourteen
// zeros and then "2a". WriteNavCache relies on the fixed width of 16 to cut names apart.
std::string KeyText(uint64_t key) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, key >>= 4) text[static_cast<size_t>(i)] = digits[key & 15];
    return text;
}

bool IsKeyText(std::string_view s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

uint64_t Checksum(const std::string& bytes, size_t size) {
    Fnv64 h;
    h.Bytes(bytes.data(), size);
    return h.value();
}

}  // namespace

// The counts are hashed ahead of their arrays so that the boundary between vertices and indices is
// part of the key. The order of the data counts as well: the same triangles added in another order
// give another key.
uint64_t NavCacheKey(const NavGeometry& geometry, const NavBuildSettings& s) {
    Fnv64 h;
    h.Value(kFormat);
    h.Value(DT_NAVMESH_VERSION);
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize,
                    s.cellHeight, s.minRegionArea})
        h.Value(f);
    h.Value(s.tileSize);
    h.Value(geometry.vertexCount());
    h.Bytes(geometry.coordinates().data(), geometry.coordinates().size() * sizeof(float));
    h.Value(geometry.triangleCount());
    h.Bytes(geometry.triangles().data(), geometry.triangles().size() * sizeof(int));
    h.Bytes(geometry.walkable().data(), geometry.walkable().size());
    return h.value();
}

std::filesystem::path NavCacheFile(const std::filesystem::path& profileDir,
                                   const std::string& scene, uint64_t key) {
    std::string name = scene.empty() ? "untitled" : scene;
    // Separators are replaced too, so "a/b c" becomes "a_b_c" and a scene name cannot add
    // directories to the path.
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '.' || c == '-'))
            c = '_';
    return profileDir / "navcache" / (name + "-" + KeyText(key) + ".bin");
}

std::optional<NavMeshBlob> ReadNavCache(const std::filesystem::path& file, uint64_t key,
                                        std::string& problem) {
    problem.clear();
    std::error_code ec;
    // The error code is not looked at, so a path that cannot be examined counts as having no file.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    auto fail = [&](const char* why) -> std::optional<NavMeshBlob> {
        problem = why;
        return std::nullopt;
    };
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail("its size cannot be read");
    if (size > kMaxFileBytes) return fail("it is too large");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return fail("it cannot be read");
    // Also keeps the subtraction below from wrapping.
    if (bytes.size() < sizeof(kMagic) + sizeof(uint64_t)) return fail("it is truncated");

    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof stored);
    Reader r(bytes);
    char magic[sizeof(kMagic)];
    uint32_t format = 0;
    uint32_t order = 0;
    uint64_t fileKey = 0;
    // Magic and format are judged before the checksum, so a file of another kind or format is
    // reported as that and not as damaged.
    if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return fail("it is not a navigation cache file");
    if (!r.Value(format) || format != kFormat) return fail("it has another format version");
    if (!r.Value(order) || order != kByteOrder) return fail("it has another byte order");
    if (stored != Checksum(bytes, body)) return fail("its checksum does not match");
    // The file name carries the key as well, but a renamed or copied file is only caught here.
    if (!r.Value(fileKey) || fileKey != key) return fail("it was built from other geometry");

    NavMeshBlob blob;
    uint32_t tileCount = 0;
    if (!r.Bytes(blob.origin, sizeof blob.origin) || !r.Value(blob.tileWidth) ||
        !r.Value(blob.tileHeight) || !r.Value(blob.maxTiles) || !r.Value(blob.maxPolys) ||
        !r.Value(tileCount))
        return fail("its header is truncated");
    // maxTiles is known to be at least 1 by the time it is cast to unsigned.
    if (blob.maxTiles < 1 || blob.maxPolys < 1 || tileCount > static_cast<uint32_t>(blob.maxTiles))
        return fail("its tile layout is invalid");
    for (uint32_t i = 0; i < tileCount; ++i) {
        NavMeshTileData tile;
        uint32_t tileSize = 0;
        if (!r.Value(tile.x) || !r.Value(tile.y) || !r.Value(tileSize))
            return fail("a tile header is truncated");
        // The checksum's 8 bytes must stay behind the tile: with 108 bytes left, a tile may take
        // at most 100. Testing left() first keeps the subtraction from wrapping.
        if (tileSize == 0 || r.left() < sizeof(uint64_t) || tileSize > r.left() - sizeof(uint64_t))
            return fail("a tile is truncated");
        tile.data.resize(tileSize);
        // Cannot fail, as the size was checked against the remaining bytes above.
        r.Bytes(tile.data.data(), tileSize);
        blob.tiles.push_back(std::move(tile));
    }
    if (r.left() != sizeof(uint64_t)) return fail("it has trailing bytes");
    return blob;
}

bool WriteNavCache(const std::filesystem::path& file, uint64_t key, const NavMeshBlob& blob,
                   std::string& problem) {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Value(kFormat);
    w.Value(kByteOrder);
    w.Value(key);
    w.Bytes(blob.origin, sizeof blob.origin);
    w.Value(blob.tileWidth);
    w.Value(blob.tileHeight);
    w.Value(blob.maxTiles);
    w.Value(blob.maxPolys);
    w.Value(static_cast<uint32_t>(blob.tiles.size()));
    for (const NavMeshTileData& tile : blob.tiles) {
        w.Value(tile.x);
        w.Value(tile.y);
        w.Value(static_cast<uint32_t>(tile.data.size()));
        w.Bytes(tile.data.data(), tile.data.size());
    }
    // The checksum is computed before Value appends it, so it covers everything except itself.
    w.Value(Checksum(w.bytes(), w.bytes().size()));

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        problem = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // The temporary file sits beside the real one, so the rename stays within one file system.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(w.bytes().data(), static_cast<std::streamsize>(w.bytes().size()));
        // Flushing brings out write errors still hidden in the buffer. The enclosing scope then
        // closes the file, since Windows may refuse to rename an open one.
        if (!out.flush()) {
            problem = "cannot write " + temp.string();
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        problem = "cannot rename " + temp.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }

    // Older builds of the same scene are dead weight once this one is in place.
    const std::string name = file.filename().string();
    // Cuts off "-", 16 key digits and ".bin", so `file` must be named as NavCacheFile does it.
    // "level1" plus that tail has 27 characters, which leaves a stem of 6 and the prefix
    // "level1-".
    const size_t stemLength = name.size() - (1 + 16 + 4);
    const std::string scenePart = name.substr(0, stemLength + 1);
    std::filesystem::directory_iterator it(file.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string other = it->path().filename().string();
        // Equal length and prefix spare other scenes: "level1-b" also starts with "level1-", but
        // its file names are longer.
        if (other == name || other.size() != name.size() ||
            other.compare(0, scenePart.size(), scenePart) != 0 || !other.ends_with(".bin") ||
            !IsKeyText(std::string_view(other).substr(scenePart.size(), 16)))
            continue;
        // A leftover that cannot be removed does not matter to the caller, as the new file is
        // already in place.
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
    return true;
}

}  // namespace engine
