// cDataManager::LoadImage of a 1024 x 1024 RGBA PNG and a 1024 x 1024 JPEG, from a loose file and
// from a zip entry (stored), against a bare libpng / libjpeg decode of the same bytes from memory,
// in alternating rounds of the same run, the sides decoding in turn within a round. Prints our
// time over the peer's for each case; the goal is at most 1.05. QM_BENCH_ONLY=<side> runs one
// side alone (to profile it).

#include "engine/io/DataManager.h"
#include "engine/io/Image.h"

#include "bench/support/Rounds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <png.h>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <unzip.h>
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

// The bytes from memory, or (zip set) from an open zip entry through minizip, as the loader
// reads an entry.
struct MemoryReader {
    const Bytes* bytes;
    size_t pos;
    unzFile zip = nullptr;
};

void PngReadMemory(png_structp png, png_bytep data, size_t length) {
    auto* in = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (in->zip) {
        if (unzReadCurrentFile(in->zip, data, static_cast<unsigned>(length)) != static_cast<int>(length))
            png_error(png, "end of data");
        return;
    }
    if (in->pos + length > in->bytes->size()) {
        png_error(png, "end of data");
    }
    std::memcpy(data, in->bytes->data() + in->pos, length);
    in->pos += length;
}

// The archive opened and the entry found and opened, per decode, as the loader does.
unzFile OpenEntry(const std::string& archive, const char* entry) {
    unzFile zip = unzOpen64(archive.c_str());
    if (zip && unzLocateFile(zip, entry, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK)
        return zip;
    if (zip)
        unzClose(zip);
    return nullptr;
}
void CloseEntry(unzFile zip) {
    unzCloseCurrentFile(zip);
    unzClose(zip);
}

// The same transformations as our decoder, into one block; with bgr also the B, G, R, A order
// that the loader delivers (libpng's own swap and filler). Plain data only across setjmp.
bool BarePngDecode(MemoryReader* in, uint8_t** pixels, png_bytep** rows, bool bgr = false) {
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
    if (bgr) {
        png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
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

// A data source over memory that hands libjpeg 4,096 bytes at a time, as the loader's source
// over a file does; libjpeg-turbo's fast Huffman decoder needs more bytes in hand than that for
// a whole MCU, so most MCUs take its careful road, on either side.
struct PieceSource {
    jpeg_source_mgr pub;
    const Bytes* bytes;
    size_t pos;
    unzFile zip; // set: the pieces come from this zip entry through minizip
    JOCTET piece[4096];
};

void PieceInit(j_decompress_ptr) {}
boolean PieceFill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<PieceSource*>(cinfo->src);
    size_t n = 0;
    if (src->zip) {
        const int got = unzReadCurrentFile(src->zip, src->piece, sizeof(src->piece));
        n = got > 0 ? static_cast<size_t>(got) : 0;
    } else {
        n = std::min(sizeof(src->piece), src->bytes->size() - src->pos);
        std::memcpy(src->piece, src->bytes->data() + src->pos, n);
        src->pos += n;
    }
    if (n == 0) {
        src->piece[0] = 0xFF;
        src->piece[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->piece;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}
void PieceSkip(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<PieceSource*>(cinfo->src);
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    while (n > src->pub.bytes_in_buffer) {
        n -= src->pub.bytes_in_buffer;
        PieceFill(cinfo);
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
}
void PieceTerm(j_decompress_ptr) {}

// Bare libjpeg: the whole file in memory and RGB out, or (sameWork) the loader's work: 4,096-byte
// pieces (from zip when given) and B, G, R, A out, packed by the library.
bool BareJpegDecode(const Bytes& bytes, bool sameWork = false, unzFile zip = nullptr) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    PieceSource source{};
    if (sameWork) {
        source.pub = {nullptr, 0, PieceInit, PieceFill, PieceSkip, jpeg_resync_to_restart, PieceTerm};
        source.bytes = &bytes;
        source.zip = zip;
        cinfo.src = &source.pub;
    } else {
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
    jpeg_read_header(&cinfo, TRUE);
    if (sameWork)
        cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = static_cast<size_t>(cinfo.output_components) * cinfo.output_width;
    auto* pixels = static_cast<uint8_t*>(std::malloc(rowBytes * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    if (sameWork)
        cinfo.src = nullptr; // ours, on the stack
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels[rowBytes]);
    std::free(pixels);
    return true;
}

bool BarePng(bool bgr = false, bool fromZip = false) {
    const Bytes& png = TheFixture().png;
    MemoryReader in{&png, 0};
    if (fromZip && !(in.zip = OpenEntry(TheFixture().folder + "/pack.zip", "tex/big.png")))
        return false;
    uint8_t* pixels = nullptr;
    png_bytep* rows = nullptr;
    const bool ok = BarePngDecode(&in, &pixels, &rows, bgr);
    if (in.zip)
        CloseEntry(in.zip);
    benchmark::DoNotOptimize(pixels);
    std::free(rows);
    std::free(pixels);
    return ok;
}

bool BareJpeg(bool sameWork = false, bool fromZip = false) {
    unzFile zip = nullptr;
    if (fromZip && !(zip = OpenEntry(TheFixture().folder + "/pack.zip", "tex/big.jpg")))
        return false;
    const bool ok = BareJpegDecode(TheFixture().jpeg, sameWork, zip);
    if (zip)
        CloseEntry(zip);
    return ok;
}

bool LoadImageOnce(const cPath& path) {
    cImage image;
    if (cDataManager::LoadImage(&image, path) != 0 || image.GetFormatId() != kImageRgba32)
        return false;
    benchmark::DoNotOptimize(image.GetLevel(0));
    return true;
}

// One pass of a side: one decode, timed; 0 when it fails. A round takes the median of its
// passes, the sides decoding in turn (RunRounds).
template <typename Decode> double TimedDecode(Decode decode) {
    const auto start = std::chrono::steady_clock::now();
    return decode() ? SecondsSince(start) : 0;
}

// Passes per round: a decode takes a few milliseconds, far less than a slow spell of the machine.
constexpr int kPasses = 8;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv); // accepts the common flags; the rounds below are the measure
    PrintLoad("at start");
    const Fixture& f = TheFixture();
    const std::vector<Side> sides = {
        {"png", [] { return TimedDecode([] { return BarePng(); }); }},
        {"png-bgr", [] { return TimedDecode([] { return BarePng(true); }); }},
        {"png-bgr-unzip", [] { return TimedDecode([] { return BarePng(true, true); }); }},
        {"png-loose", [&] { return TimedDecode([&] { return LoadImageOnce(f.pngLoose); }); }},
        {"png-zip", [&] { return TimedDecode([&] { return LoadImageOnce(f.pngZip); }); }},
        {"jpeg", [] { return TimedDecode([] { return BareJpeg(); }); }},
        {"jpeg-pieces", [] { return TimedDecode([] { return BareJpeg(true); }); }},
        {"jpeg-pieces-unzip", [] { return TimedDecode([] { return BareJpeg(true, true); }); }},
        {"jpeg-loose", [&] { return TimedDecode([&] { return LoadImageOnce(f.jpegLoose); }); }},
        {"jpeg-zip", [&] { return TimedDecode([&] { return LoadImageOnce(f.jpegZip); }); }},
    };
    const int rounds = BenchRounds(9);
    std::vector<std::vector<double>> t;
    if (!RunRounds(rounds, sides, t, kPasses))
        return 1;
    // Sides: 0 png, 1 png-bgr, 2 png-bgr-unzip, 3 png-loose, 4 png-zip, 5 jpeg, 6 jpeg-pieces,
    // 7 jpeg-pieces-unzip, 8 jpeg-loose, 9 jpeg-zip.
    for (int r = 0; r < rounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        std::printf(
            "round %d, ms: png bare %.2f, same work %.2f, from zip %.2f, ours loose %.2f, zip %.2f; jpeg "
            "bare %.2f, same work %.2f, from zip %.2f, ours loose %.2f, zip %.2f\n",
            r + 1, t[0][i] * 1e3, t[1][i] * 1e3, t[2][i] * 1e3, t[3][i] * 1e3, t[4][i] * 1e3, t[5][i] * 1e3,
            t[6][i] * 1e3, t[7][i] * 1e3, t[8][i] * 1e3, t[9][i] * 1e3);
    }
    // The same work: the peer also delivers B, G, R, A (libpng's swap and filler; libjpeg's
    // packing), libjpeg also takes 4,096-byte pieces, and for an entry the peer also reads it
    // through minizip (which copies each byte and checks its CRC).
    const struct {
        const char* label;
        size_t ours, peer;
        const char* goal;
    } cases[] = {
        {"time LoadImage / bare libpng, PNG loose", 3, 0, "<= 1.05"},
        {"time LoadImage / bare libpng, PNG in a zip", 4, 0, "<= 1.05"},
        {"time LoadImage / bare libjpeg, JPEG loose", 8, 5, "<= 1.05"},
        {"time LoadImage / bare libjpeg, JPEG in a zip", 9, 5, "<= 1.05"},
        {"time LoadImage / libpng doing the same work, PNG loose", 3, 1, "<= 1.05"},
        {"time LoadImage / libpng doing the same work, PNG in a zip", 4, 2, "<= 1.05"},
        {"time LoadImage / libjpeg doing the same work, JPEG loose", 8, 6, "<= 1.05"},
        {"time LoadImage / libjpeg doing the same work, JPEG in a zip", 9, 7, "<= 1.05"},
    };
    for (const auto& c : cases) {
        Ratios ratios;
        for (size_t i = 0; i < static_cast<size_t>(rounds); ++i)
            ratios.Add(t[c.ours][i], t[c.peer][i]);
        PrintRatios(c.label, ratios, c.goal);
    }
    return 0;
}
