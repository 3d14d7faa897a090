/*
 * Makes a uniquely named directory, deletes it with its contents, and moves whole files to and
 * from strings as raw bytes. Failures to create, open or write throw, while cleanup ignores
 * errors.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace engine::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tharnvale-store-XXXXXX");
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
    // the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failures without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    // Stream buffer iterators skip no whitespace, so the bytes arrive unchanged.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors that the stream's destructor would swallow. A failed
    // open is caught too, since its fail bit stays set.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace engine::testing
