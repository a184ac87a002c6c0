// Packs the parts of the calculation-book template into the zip archive that the program
// embeds. Entries are added in path order with a fixed time stamp, so the archive only changes
// when a part does.

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: calcbook_packer TEMPLATE_FOLDER OUTPUT.zip\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<std::string> parts;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            parts.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(parts.begin(), parts.end());
    if (parts.empty()) {
        std::fprintf(stderr, "calcbook_packer: no parts in %s\n", argv[1]);
        return 1;
    }

    int error = 0;
    zip_t* archive = zip_open(argv[2], ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::fprintf(stderr, "calcbook_packer: cannot create %s (libzip error %d)\n", argv[2],
                     error);
        return 1;
    }
    const time_t stamp = 1704067200; // 2024-01-01, any fixed time keeps builds reproducible
    for (const std::string& part : parts) {
        const std::string path = (root / part).string();
        zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(archive, part.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            std::fprintf(stderr, "calcbook_packer: %s: %s\n", path.c_str(), zip_strerror(archive));
            zip_discard(archive);
            return 1;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, zip_uint64_t(index), stamp, 0);
    }
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "calcbook_packer: %s\n", zip_strerror(archive));
        zip_discard(archive);
        return 1;
    }
    return 0;
}
