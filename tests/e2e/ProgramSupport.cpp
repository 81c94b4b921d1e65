#include "tests/e2e/ProgramSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

std::string ProgramPath() {
    if (const char* dir = std::getenv("QM_BINARY_DIR"); dir != nullptr && dir[0] != '\0') {
        return std::string(dir) + "/quillmarsh";
    }
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (self.parent_path().parent_path().parent_path() / "quillmarsh").string();
}

std::string ReadUtf16Ascii(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

void UseTemporaryHome(const fs::path& root) {
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The software rasteriser's threads wait on each other when the machine is busy (tests run
    // in parallel): a few are faster than one per core.
    setenv("LP_NUM_THREADS", "4", 0);
}

fs::path MakeTemporaryRoot(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return fs::path();
    const fs::path root = name.data();
    RenewTemporaryRoot(root);
    return root;
}

void RenewTemporaryRoot(const fs::path& root) {
    std::error_code ignored;
    for (const char* sub : {"work", "home", "xdg", "run"}) {
        fs::remove_all(root / sub, ignored);
        fs::create_directories(root / sub, ignored);
    }
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace, ignored);
}
