/*
 * Turns a canvas's pixels into compressed bytes in memory. Both encoders step through the cairo
 * surface by its stride, since rows may be padded; the JPEG path hands that memory straight to
 * libjpeg-turbo, while the PNG path first rebuilds it as tightly packed RGBA for libspng. A failed
 * encode becomes a std::runtime_error, and a successful one is copied out of the library's buffer
 * into a vector before that buffer is released.
 */
#include "ImageFile.h"

#include "Canvas.h"

#include <spng.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tools {

std::vector<std::uint8_t> ImageFile::encodeJpeg(const Canvas& canvas, int quality) {
    cairo_surface_t* surface = canvas.surface();
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);

    std::unique_ptr<void, decltype(&tjDestroy)> handle(tjInitCompress(), &tjDestroy);
    if (!handle) throw std::runtime_error("ImageFile: cannot start the JPEG encoder");
    // A null pointer and zero size make tjCompress2 allocate the output itself, so it has to be
    // released with tjFree on the failing path as well as the normal one.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Cairo keeps ARGB32 as one native-endian word per pixel; on a little-endian machine the bytes
    // are B, G, R, A.
    if (tjCompress2(handle.get(), pixels, canvas.width(), stride, canvas.height(), TJPF_BGRX, &out, &size, TJSAMP_420,
                    quality, TJFLAG_ACCURATEDCT) != 0) {
        std::string message = tjGetErrorStr2(handle.get());
        tjFree(out);
        throw std::runtime_error("ImageFile: JPEG encoding failed: " + message);
    }
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    return bytes;
}

std::vector<std::uint8_t> ImageFile::encodePng(const Canvas& canvas) {
    cairo_surface_t* surface = canvas.surface();
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = canvas.width();
    const int height = canvas.height();

    // PNG stores straight alpha; cairo's colour channels are premultiplied by it.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Copying four bytes into an integer needs no aligned or type-punned read, and the
            // shifts below find alpha in the top byte whatever the machine's byte order.
            std::uint32_t word;
            std::memcpy(&word, pixels + y * stride + x * 4, 4);
            const std::uint32_t a = word >> 24;
            std::uint32_t r = (word >> 16) & 0xFF;
            std::uint32_t g = (word >> 8) & 0xFF;
            std::uint32_t b = word & 0xFF;
            // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives
            // (64 * 255 + 64) / 128 = 128. Alpha 0 is left out because it would divide by zero,
            // alpha 255 because nothing would change.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            std::uint8_t* dst = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // A channel no greater than its alpha comes out at 255 at most; the cap keeps a larger
            // one from wrapping when it is narrowed to a byte.
            dst[0] = static_cast<std::uint8_t>(r > 255 ? 255 : r);
            dst[1] = static_cast<std::uint8_t>(g > 255 ? 255 : g);
            dst[2] = static_cast<std::uint8_t>(b > 255 ? 255 : b);
            dst[3] = static_cast<std::uint8_t>(a);
        }
    }

    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    if (!ctx) throw std::runtime_error("ImageFile: cannot start the PNG encoder");
    // Has to be set before encoding starts, or there is no internal buffer to fetch afterwards.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    int error = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (error != 0) throw std::runtime_error(std::string("ImageFile: PNG encoding failed: ") + spng_strerror(error));
    std::size_t size = 0;
    // Ownership of the malloc'd buffer passes to the caller here, so the context's deleter will
    // not free it.
    void* buffer = spng_get_png_buffer(ctx.get(), &size, &error);
    if (!buffer) throw std::runtime_error(std::string("ImageFile: PNG encoding failed: ") + spng_strerror(error));
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
    free(buffer);
    return bytes;
}

}  // namespace tools
