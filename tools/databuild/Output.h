#pragma once
// The data folder being built. Files are written only when their bytes differ from what is
// already there, so a rebuild without source changes leaves every file (and its time) alone.

#include <filesystem>
#include <string>
#include <vector>

namespace databuild {

class cOutputTree {
public:
    explicit cOutputTree(std::filesystem::path root) : m_root(std::move(root)) {}

    // relPath uses "/" separators and stays inside the root. False with a message on failure.
    bool Write(const std::string& relPath, const std::string& bytes, std::string& error);

    const std::filesystem::path& Root() const { return m_root; }
    const std::vector<std::string>& Written() const { return m_written; }
    size_t UnchangedCount() const { return m_unchanged; }

private:
    std::filesystem::path m_root;
    std::vector<std::string> m_written;
    size_t m_unchanged = 0;
};

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

} // namespace databuild
