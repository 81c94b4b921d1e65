/*
 * Puts build products under one root folder and touches a target only when its bytes change. Write
 * checks the relative path, compares the new bytes with the file already there through
 * ReadWholeFile, and otherwise goes through a temporary file and a rename. A path joins the
 * written list only after the rename succeeds, while a match just raises the unchanged count.
 */
#include "tools/databuild/Output.h"

#include <cstdio>
#include <system_error>

namespace databuild {

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, n);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool cOutputTree::Write(const std::string& relPath, const std::string& bytes, std::string& error) {
    const std::filesystem::path rel(relPath);
    if (rel.empty() || rel.is_absolute()) {
        error = "bad output path '" + relPath + "'";
        return false;
    }
    for (const auto& part : rel) {
        // Compared by component, so "a/../b" is refused although it resolves inside the root,
        // while "a..b" passes.
        if (part == "..") {
            error = "output path leaves the data folder: '" + relPath + "'";
            return false;
        }
    }
    const std::filesystem::path full = m_root / rel;
    std::string old;
    // A missing target fails the read, so even an empty output gets its file created.
    if (ReadWholeFile(full, old) && old == bytes) {
        ++m_unchanged;
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    if (ec) {
        error = "cannot create folder " + full.parent_path().string() + ": " + ec.message();
        return false;
    }
    // Written beside the target and renamed, so an interrupted build never leaves half a file
    // that a later run would take as up to date.
    const std::filesystem::path tmp = full.string() + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + tmp.string();
        return false;
    }
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes what is still buffered, so a write error may show up only here.
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed) {
        std::filesystem::remove(tmp, ec);
        error = "cannot write " + tmp.string();
        return false;
    }
    std::filesystem::rename(tmp, full, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        error = "cannot replace " + full.string();
        return false;
    }
    m_written.push_back(relPath);
    return true;
}

} // namespace databuild
