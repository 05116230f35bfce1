// A temporary folder removed with everything in it at the end of a test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace tv::testing {

// Each instance makes its own uniquely named folder under the system temp directory, and the
// destructor deletes the whole tree, so files written in a test never outlive it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp swaps the trailing six X characters for unique ones in place and creates the
        // folder; since C++17, data() gives the writable buffer it needs.
        std::string pattern = (std::filesystem::temp_directory_path() / "tv-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload reports failure through ec instead of throwing, so teardown
        // never throws from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Missing parent folders are created first, and binary mode keeps the bytes exact with no
    // newline translation.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path_;
};

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tv::testing
