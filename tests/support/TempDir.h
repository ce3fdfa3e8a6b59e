/*
 * Gives a test its own folder under /tmp, deleted with everything in it when the object goes out
 * of scope.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir()
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/game-test-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // Not copyable: two owners would both delete the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& text) const
    {
        const auto file = path_ / relative;
        // Lets `relative` name subfolders that don't exist yet.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

private:
    std::filesystem::path path_;
};

} // namespace testing_support
