/*
 * Creates a uniquely named scratch folder whose lifetime follows its object, and moves whole files
 * to and from strings byte for byte. Failures to create, open or write throw, while cleanup
 * ignores errors.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarel-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_strPath = pattern;
}

TempDir::~TempDir()
{
    // Errors go into ec because a destructor must not throw. In the walk, a folder gets its
    // permissions before increment tries to enter it.
    std::error_code ec;
    // A test may have left a folder read-only; make everything writable again to remove it.
    for (auto it = std::filesystem::recursive_directory_iterator(m_strPath, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        chmod(it->path().c_str(), 0700);
    chmod(m_strPath.c_str(), 0700);
    std::filesystem::remove_all(m_strPath, ec);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out buffered write errors, and a failed open too, before the stream's
    // destructor would hide them.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace testsupport
