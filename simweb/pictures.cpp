/*
 * Builds the picture bodies a simulated thumbnail service sends. Each JPEG starts as a raster in
 * memory: gradient fills it row by row with RGB triples from jpegPictureColour, or twoScanGreyJpeg
 * fills a one-component raster itself. compress then hands the raster to libjpeg, applies the
 * caller's configure callback over the defaults and returns the compressed bytes as a string. The
 * PNG and GIF bodies are fixed byte tables copied into strings.
 */
#include "pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace fakeweb {

namespace {

// Destroys the compressor on every return from compress once jpeg_create_compress has run.
struct CompressGuard {
    jpeg_compress_struct *info;
    ~CompressGuard() { jpeg_destroy_compress(info); }
};

// Row-major RGB triples, three bytes a pixel; the reserve sizes the vector for all of them up
// front.
std::vector<unsigned char> gradient(int width, int height) {
    std::vector<unsigned char> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = jpegPictureColour(x, y, width, height);
            pixels.insert(pixels.end(), {c.red, c.green, c.blue});
        }
    }
    return pixels;
}

} // namespace

// Red rises with x and green with y, from 0 to 255, while blue stays 128; for width 8, x 7 gives
// 255*7/7 = 255. The max keeps a one-pixel width or height from dividing by zero (x 0 over 1 gives
// 0).
Rgb jpegPictureColour(int x, int y, int width, int height) {
    return {static_cast<unsigned char>(255 * x / std::max(1, width - 1)),
            static_cast<unsigned char>(255 * y / std::max(1, height - 1)), 128};
}

namespace {

// What a picture is made of before compression: its pixels, a row after another.
struct Raster {
    int width;
    int height;
    int components; // 3: RGB; 1: grey
    std::vector<unsigned char> pixels;
};

// Compresses the raster; `configure` sets what the picture needs beyond libjpeg's
// defaults (quality, progression, a scan script).
std::string compress(const Raster &raster,
                     const std::function<void(jpeg_compress_struct &)> &configure) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The compressor fails only on bad parameters, which are ours: libjpeg's own
    // handler (message and exit) is the right answer to such a fixture fault.
    info.err = jpeg_std_error(&errors);
    // libjpeg needs err set before jpeg_create_compress, which is why it is assigned first.
    jpeg_create_compress(&info);
    const CompressGuard guard{&info};

    unsigned char *buffer = nullptr; // malloc'ed by libjpeg, ours to free
    unsigned long size = 0;
    // After jpeg_finish_compress, buffer and size hold the whole compressed file.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(raster.width);
    info.image_height = static_cast<JDIMENSION>(raster.height);
    info.input_components = raster.components;
    info.in_color_space = raster.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it; configure
    // runs after it so its settings override the defaults.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    const size_t stride =
        static_cast<size_t>(raster.width) * static_cast<size_t>(raster.components);
    std::vector<unsigned char> pixels = raster.pixels; // libjpeg takes rows it may not keep
    while (info.next_scanline < info.image_height) {
        // Each write consumes one row and advances next_scanline, so the loop ends after
        // image_height rows.
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace

std::string jpegPicture(int width, int height, bool progressive) {
    return compress({width, height, 3, gradient(width, height)},
                    [progressive](jpeg_compress_struct &info) {
                        // Quality 90; TRUE keeps the quantisation tables within baseline limits.
                        jpeg_set_quality(&info, 90, TRUE);
                        if (progressive)
                            jpeg_simple_progression(&info);
                    });
}

std::string twoScanGreyJpeg(int width, int height) {
    // Each grey value is (x*255/width + y*64) wrapped to a byte: with width 4, x 2 and y 3 that is
    // 127 + 192 = 319, and 319 & 0xff = 63.
    Raster raster{width, height, 1, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            raster.pixels.push_back(static_cast<unsigned char>((x * 255 / width + y * 64) & 0xff));
    return compress(raster, [](jpeg_compress_struct &info) {
        // Components, component indexes, Ss, Se, Ah, Al.
        static const jpeg_scan_info script[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
        // The script replaces libjpeg's default scan layout; the static array stays valid for as
        // long as libjpeg reads it.
        info.scan_info = script;
        info.num_scans = 2;
    });
}

std::string pngPicture() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
        0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
        0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x60, 0xf2, 0x3f, 0x00, 0x1b, 0xf2, 0x03, 0xfd, 0xf3, 0xe7,
        0x4b, 0xb1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

std::string gifPicture() {
    static const unsigned char bytes[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
        0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return std::string(reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

} // namespace fakeweb
