/*
 * Makes a fresh folder under the system temporary directory and removes it, with everything in it,
 * when the object is destroyed. Before removal, the owner is given full rights on every entry, so
 * read-only contents do not block it. Write, Read and Exists resolve names through File, so a name
 * may include subfolders, which Write creates first. MappedDrive's TempDir is built before the
 * letter is mapped to it, and the letter is unmapped in the destructor body, before that folder is
 * removed.
 */
#include "tempdir.h"

#include "win/winpath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tirl::test {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "tirl-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so path_ is copied from pattern
    // only after it succeeds.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests make folders read-only; give the rights back so that everything goes.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const
{
    fs::create_directories(fs::path(File(name)).parent_path());
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDir::Read(const std::string& name) const
{
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::Exists(const std::string& name) const
{
    return fs::exists(File(name));
}

MappedDrive::MappedDrive(char letter) : letter_(letter)
{
    tirl::win::MapDrive(letter_, dir_.Path());
}
MappedDrive::~MappedDrive()
{
    tirl::win::UnmapDrive(letter_);
}

} // namespace tirl::test
