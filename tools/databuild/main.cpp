// qm_databuild: makes the program's data folder from the content folder.
//   qm_databuild --content DIR --out DIR --fonts DIR [--quiet]
//   qm_databuild --content DIR --levels DIR --out DIR [--quiet]   (only the level sources of
//   the --levels folder, with the art and pictures of --content)
// Exit code 0 when every item was built, 1 when any failed, 2 on bad arguments.

#include "tools/databuild/DataBuild.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    databuild::BuildOptions options;
    options.fontDir = "/usr/share/fonts/truetype/dejavu";
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--content") == 0 && hasValue) {
            options.content = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            options.out = argv[++i];
        } else if (std::strcmp(argv[i], "--fonts") == 0 && hasValue) {
            options.fontDir = argv[++i];
        } else if (std::strcmp(argv[i], "--levels") == 0 && hasValue) {
            options.levels = argv[++i];
        } else if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else {
            std::fprintf(stderr, "usage: %s --content DIR --out DIR [--fonts DIR | --levels DIR] [--quiet]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.content.empty() || options.out.empty()) {
        std::fprintf(stderr, "usage: %s --content DIR --out DIR [--fonts DIR | --levels DIR] [--quiet]\n",
                     argv[0]);
        return 2;
    }
    databuild::BuildReport report;
    const bool ok = databuild::BuildData(options, report);
    for (const std::string& e : report.errors) {
        std::fprintf(stderr, "qm_databuild: error: %s\n", e.c_str());
    }
    if (!quiet) {
        for (const std::string& w : report.written) {
            std::printf("qm_databuild: wrote %s\n", w.c_str());
        }
        std::printf("qm_databuild: %zu written, %zu unchanged\n", report.written.size(), report.unchanged);
    }
    return ok ? 0 : 1;
}
