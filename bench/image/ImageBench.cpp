// cDataManager::LoadImage of a 1024 x 1024 RGBA PNG and a 1024 x 1024 JPEG, from a loose file and
// from a zip entry (stored), against a bare libpng / libjpeg decode of the same bytes from memory in the
// same run. Prints our time over the peer's for each case; the goal is at most 1.10.

#include "engine/io/DataManager.h"
#include "engine/io/Image.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <png.h>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <zip.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kSide = 1024;

// A picture with smooth areas, edges and some noise, so that neither codec meets a trivial case.
Bytes MakePixels(int channels) {
    Bytes pixels(static_cast<size_t>(kSide) * kSide * static_cast<size_t>(channels));
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 15);
            const bool box = ((x / 128) + (y / 128)) % 3 == 0;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) *
                                 static_cast<size_t>(channels)];
            p[0] = static_cast<uint8_t>((x / 4 + n) & 255);
            p[1] = static_cast<uint8_t>((y / 4 + (box ? 100 : 0)) & 255);
            p[2] = static_cast<uint8_t>(((x + y) / 8 + n) & 255);
            if (channels == 4) {
                p[3] = static_cast<uint8_t>(box ? 255 : (x * 255) / kSide);
            }
        }
    }
    return pixels;
}

void PngWriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes MakePng() {
    const Bytes pixels = MakePixels(4);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWriteToVector, nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y) {
        png_write_row(png, pixels.data() + static_cast<size_t>(y) * kSide * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg() {
    const Bytes pixels = MakePixels(3);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<uint8_t*>(pixels.data()) + static_cast<size_t>(cinfo.next_scanline) * kSide * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

struct Fixture {
    std::string folder;
    Bytes png;
    Bytes jpeg;
    cPath pngLoose, pngZip, jpegLoose, jpegZip;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_image_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        folder = pattern;
        png = MakePng();
        jpeg = MakeJpeg();
        Write(folder + "/big.png", png);
        Write(folder + "/big.jpg", jpeg);
        zipFile zip = zipOpen((folder + "/pack.zip").c_str(), APPEND_STATUS_CREATE);
        // Stored, as a packer keeps images that are compressed already.
        for (const auto& [name, bytes] : {std::pair<const char*, const Bytes*>{"tex/big.png", &png},
                                          std::pair<const char*, const Bytes*>{"tex/big.jpg", &jpeg}}) {
            zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
            zipWriteInFileInZip(zip, bytes->data(), static_cast<unsigned>(bytes->size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        pngLoose = Path("big.png");
        jpegLoose = Path("big.jpg");
        pngZip = Path("pack.zip/tex/big.png");
        jpegZip = Path("pack.zip/tex/big.jpg");
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static void Write(const std::string& file, const Bytes& bytes) {
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    cPath Path(const std::string& name) const { return cPath(cString::FromUtf8("Z:" + folder + "/" + name)); }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// ---------------------------------------------------------------- bare peers

struct MemoryReader {
    const Bytes* bytes;
    size_t pos;
};

void PngReadMemory(png_structp png, png_bytep data, size_t length) {
    auto* in = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (in->pos + length > in->bytes->size()) {
        png_error(png, "end of data");
    }
    std::memcpy(data, in->bytes->data() + in->pos, length);
    in->pos += length;
}

// The same transformations as our decoder, into one block. Plain data only across setjmp.
bool BarePngDecode(MemoryReader* in, uint8_t** pixels, png_bytep** rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, in, PngReadMemory);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    png_set_gamma(png, 2.2, 0.45455);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    *pixels = static_cast<uint8_t*>(std::malloc(rowBytes * height));
    *rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = *pixels + rowBytes * y;
    }
    png_read_image(png, *rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool BareJpegDecode(const Bytes& bytes) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = static_cast<size_t>(cinfo.output_components) * cinfo.output_width;
    auto* pixels = static_cast<uint8_t*>(std::malloc(rowBytes * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels[rowBytes]);
    std::free(pixels);
    return true;
}

void BM_PngBare(benchmark::State& state) {
    const Bytes& png = TheFixture().png;
    for (auto _ : state) {
        MemoryReader in{&png, 0};
        uint8_t* pixels = nullptr;
        png_bytep* rows = nullptr;
        if (!BarePngDecode(&in, &pixels, &rows)) {
            state.SkipWithError("bare libpng decode failed");
        }
        benchmark::DoNotOptimize(pixels);
        std::free(rows);
        std::free(pixels);
    }
}

void BM_JpegBare(benchmark::State& state) {
    const Bytes& jpeg = TheFixture().jpeg;
    for (auto _ : state) {
        BareJpegDecode(jpeg);
    }
}

void LoadImageLoop(benchmark::State& state, const cPath& path) {
    for (auto _ : state) {
        cImage image;
        if (cDataManager::LoadImage(&image, path) != 0 || image.GetFormatId() != kImageRgba32) {
            state.SkipWithError("LoadImage failed");
            break;
        }
        benchmark::DoNotOptimize(image.GetLevel(0));
    }
}

void BM_PngLoadImageLoose(benchmark::State& state) {
    LoadImageLoop(state, TheFixture().pngLoose);
}
void BM_PngLoadImageZip(benchmark::State& state) {
    LoadImageLoop(state, TheFixture().pngZip);
}
void BM_JpegLoadImageLoose(benchmark::State& state) {
    LoadImageLoop(state, TheFixture().jpegLoose);
}
void BM_JpegLoadImageZip(benchmark::State& state) {
    LoadImageLoop(state, TheFixture().jpegZip);
}

// The fastest repetition is the one least disturbed by other work on the machine.
double Fastest(const std::vector<double>& times) {
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

#define QM_IMAGE_BENCHMARK(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest)
QM_IMAGE_BENCHMARK(BM_PngBare);
QM_IMAGE_BENCHMARK(BM_PngLoadImageLoose);
QM_IMAGE_BENCHMARK(BM_PngLoadImageZip);
QM_IMAGE_BENCHMARK(BM_JpegBare);
QM_IMAGE_BENCHMARK(BM_JpegLoadImageLoose);
QM_IMAGE_BENCHMARK(BM_JpegLoadImageZip);

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the fastest one stands for the benchmark.
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (!run.error_occurred && (single || fastest)) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    // The machine is shared: interleaved repetitions let a load change hit ours and the peer alike.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=8";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TheFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char*, const char*> ratios[] = {
        {"BM_PngLoadImageLoose", "BM_PngBare"},
        {"BM_PngLoadImageZip", "BM_PngBare"},
        {"BM_JpegLoadImageLoose", "BM_JpegBare"},
        {"BM_JpegLoadImageZip", "BM_JpegBare"},
    };
    for (const auto& [ours, peer] : ratios) {
        auto a = reporter.times.find(ours);
        auto b = reporter.times.find(peer);
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0) {
            std::printf("ratio %s / %s = %.3f (goal <= 1.10)\n", ours, peer, a->second / b->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
