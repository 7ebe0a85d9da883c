#pragma once
#include <string>

namespace tirl::test {

// A fresh host folder that is removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::string path_;
};

// Maps a drive letter to a fresh temporary folder for the lifetime of the object,
// so that paths such as "D:\App\sounds\a.wav" work literally in a test.
class MappedDrive
{
public:
    explicit MappedDrive(char letter);
    ~MappedDrive();
    const TempDir& Dir() const { return dir_; }
    std::string Host(const std::string& relative) const { return dir_.File(relative); }

private:
    char letter_;
    TempDir dir_;
};

} // namespace tirl::test
