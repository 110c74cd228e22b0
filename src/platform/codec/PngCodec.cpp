/*
 * Converts between PNG bytes and premultiplied ARGB pixels through libspng. Decoding reads the
 * header, makes a picture of that size, lets the library write RGBA into its memory and rewrites
 * each pixel in place; encoding unpacks the pixels into a separate RGBA buffer and compresses
 * that. Each decoding, size query or encoding has its own context, freed on every exit, and
 * failures the library reports leave as CodecError through fail(). The file variants add reading
 * or writing through ImageCodec and put the path into error messages.
 */
#include "platform/codec/PngCodec.h"

#include "platform/codec/CodecError.h"
#include "platform/codec/ImageCodec.h"
#include "platform/display/PixelData.h"

#include <spng.h>

#include <cstdlib>

namespace platform {

namespace {

// Ancillary chunks (text, ICC profiles) are kept in memory by the decoder; a hostile file could
// declare gigabytes of them.
constexpr size_t CHUNK_SIZE_LIMIT = 64u << 20;
constexpr size_t CHUNK_CACHE_LIMIT = 64u << 20;

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

Context newContext(int flags, std::string_view name) {
    Context ctx(spng_ctx_new(flags));
    if (!ctx) throw CodecError::about(name, "PNG codec: out of memory");
    return ctx;
}

[[noreturn]] void fail(std::string_view name, const char* action, int error) {
    throw CodecError::about(name, std::string(action) + ": " + spng_strerror(error));
}

}  // namespace

std::shared_ptr<PixelData> PngCodec::decode(const uint8_t* data, size_t size, std::string_view name) {
    Context ctx = newContext(0, name);
    // Set before the header is read, so that a picture wider or higher than MAX_SIZE already fails
    // in spng_get_ihdr, before memory for its pixels is allocated.
    spng_set_image_limits(ctx.get(), PixelData::MAX_SIZE, PixelData::MAX_SIZE);
    spng_set_chunk_limits(ctx.get(), CHUNK_SIZE_LIMIT, CHUNK_CACHE_LIMIT);
    // The library reads from this memory without copying it, so `data` has to stay valid until
    // decoding ends.
    if (int error = spng_set_png_buffer(ctx.get(), data, size)) fail(name, "PNG decode failed", error);

    spng_ihdr header{};
    if (int error = spng_get_ihdr(ctx.get(), &header)) fail(name, "PNG decode failed", error);
    size_t length = 0;
    if (int error = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length)) fail(name, "PNG decode failed", error);

    auto pixels = PixelData::make(static_cast<int>(header.width), static_cast<int>(header.height));
    const size_t count = static_cast<size_t>(pixels->width()) * static_cast<size_t>(pixels->height());
    // The library writes `length` bytes into a buffer of `count` four-byte pixels, so the two must
    // agree: a 3 by 2 picture needs exactly 24.
    if (length != count * 4) throw CodecError::about(name, "PNG decode failed: unexpected decoded size");
    // Decoded straight into the picture's own memory, then converted pixel by pixel in place: a
    // pixel's four bytes are read before its word is written, so no second image is needed.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels->data());
    // SPNG_DECODE_TRNS turns a tRNS chunk into alpha values; without it such pictures would come
    // out opaque.
    if (int error = spng_decode_image(ctx.get(), bytes, length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        fail(name, "PNG decode failed", error);
    uint32_t* out = pixels->data();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &bytes[i * 4];
        // The bytes arrive as R, G, B, A. Building the word with shifts gives the same value on
        // any byte order: 10 20 30 80 (hex) becomes 0x80102030.
        const uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        out[i] = PixelData::premultiply(argb);
    }
    pixels->markChanged();
    return pixels;
}

void PngCodec::readSize(const uint8_t* data, size_t size, std::string_view name, int& width, int& height) {
    Context ctx = newContext(0, name);
    spng_set_image_limits(ctx.get(), PixelData::MAX_SIZE, PixelData::MAX_SIZE);
    if (int error = spng_set_png_buffer(ctx.get(), data, size)) fail(name, "PNG header unreadable", error);
    spng_ihdr header{};
    if (int error = spng_get_ihdr(ctx.get(), &header)) fail(name, "PNG header unreadable", error);
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
}

std::shared_ptr<PixelData> PngCodec::decodeFile(const std::string& path) {
    std::vector<uint8_t> bytes = ImageCodec::readFile(path);
    return decode(bytes.data(), bytes.size(), path);
}

std::vector<uint8_t> PngCodec::encode(const PixelData& pixels) {
    if (pixels.empty()) throw CodecError("PNG encode failed: a picture of 0 pixels cannot be encoded");

    const size_t count = static_cast<size_t>(pixels.width()) * static_cast<size_t>(pixels.height());
    std::vector<uint8_t> rgba(count * 4);
    const uint32_t* in = pixels.data();
    for (size_t i = 0; i < count; ++i) {
        // PNG stores colours that are not multiplied by alpha, so the multiplication is undone
        // before the channels are split.
        uint32_t argb = PixelData::unpremultiply(in[i]);
        uint8_t* p = &rgba[i * 4];
        p[0] = uint8_t(argb >> 16);
        p[1] = uint8_t(argb >> 8);
        p[2] = uint8_t(argb);
        p[3] = uint8_t(argb >> 24);
    }

    Context ctx = newContext(SPNG_CTX_ENCODER, {});
    // Has to be set before encoding: it makes the library collect the output in memory, where
    // spng_get_png_buffer finds it afterwards.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(pixels.width());
    header.height = static_cast<uint32_t>(pixels.height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (int error = spng_set_ihdr(ctx.get(), &header)) fail({}, "PNG encode failed", error);
    // SPNG_ENCODE_FINALIZE also writes the closing IEND chunk, without which the PNG would be
    // incomplete.
    if (int error = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
        fail({}, "PNG encode failed", error);

    size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    if (!buffer) fail({}, "PNG encode failed", error);
    // Fetching the buffer hands its ownership to the caller, and the context no longer frees it.
    // The guard releases it even when copying into the vector throws.
    std::unique_ptr<void, decltype(&std::free)> owned(buffer, &std::free);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return std::vector<uint8_t>(bytes, bytes + length);
}

void PngCodec::encodeFile(const PixelData& pixels, const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        bytes = encode(pixels);
    } catch (const CodecError& e) {
        // encode() knows no path, so its message is wrapped here. writeFile() stays outside the
        // try because its errors name the path already.
        throw CodecError::about(path, e.what());
    }
    ImageCodec::writeFile(path, bytes);
}

}  // namespace platform
