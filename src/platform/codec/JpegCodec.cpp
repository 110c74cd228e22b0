/*
 * Converts between JPEG bytes and premultiplied ARGB32 pictures through the TurboJPEG API.
 * Decoding opens a handle, checks the header and allocates pixels only once the size is accepted;
 * reading the size stops after the header step. Encoding gives the pixels to the library and
 * copies its output into a vector. Each operation makes its own handle, so no state passes between
 * calls.
 */
#include "platform/codec/JpegCodec.h"

#include "platform/codec/CodecError.h"
#include "platform/codec/ImageCodec.h"
#include "platform/display/PixelData.h"

#include <turbojpeg.h>

#include <bit>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

// A native-endian uint32_t 0xAARRGGBB lies in memory as B, G, R, A on a little-endian machine.
constexpr int ARGB32_DECODE = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
// The X layouts skip the alpha byte. On a little-endian machine 0x80402010 lies as 10 20 40 80:
// blue 0x10, green 0x20, red 0x40, and 0x80 is ignored.
constexpr int ARGB32_ENCODE = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

// The message belongs to the handle, so it is copied into a new string before unwinding destroys
// the handle.
[[noreturn]] void fail(std::string_view name, const char* action, tjhandle handle) {
    throw CodecError::about(name, std::string(action) + ": " + tjGetErrorStr2(handle));
}

// The outputs are filled before the range checks, so after a throw they may hold a refused size.
void readHeader(tjhandle handle, const uint8_t* data, size_t size, std::string_view name, const char* action,
                int& width, int& height) {
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colorspace) != 0)
        fail(name, action, handle);
    // A file cut off before its frame header reads as tables without a picture.
    if (width < 1 || height < 1) throw CodecError::about(name, std::string(action) + ": no frame header");
    if (width > PixelData::MAX_SIZE || height > PixelData::MAX_SIZE)
        throw CodecError::about(name, std::string(action) + ": picture of " + std::to_string(width) + "x" +
                                          std::to_string(height) + " pixels is larger than " +
                                          std::to_string(PixelData::MAX_SIZE) + " on a side");
}

}  // namespace

void JpegCodec::readSize(const uint8_t* data, size_t size, std::string_view name, int& width, int& height) {
    // Where unsigned long has 32 bits, the later cast would cut a size of 4294967396 down to 100.
    if (size > std::numeric_limits<unsigned long>::max())
        throw CodecError::about(name, "JPEG header unreadable: file too large");
    Handle handle(tjInitDecompress());
    if (!handle) throw CodecError::about(name, "JPEG header unreadable: cannot initialise the decoder");
    readHeader(handle.get(), data, size, name, "JPEG header unreadable", width, height);
}

std::shared_ptr<PixelData> JpegCodec::decode(const uint8_t* data, size_t size, std::string_view name) {
    if (size > std::numeric_limits<unsigned long>::max())
        throw CodecError::about(name, "JPEG decode failed: file too large");
    Handle handle(tjInitDecompress());
    if (!handle) throw CodecError::about(name, "JPEG decode failed: cannot initialise the decoder");

    int width = 0;
    int height = 0;
    readHeader(handle.get(), data, size, name, "JPEG decode failed", width, height);

    // The size has passed readHeader's limits by now, and the handle that read the header goes on
    // to decode the picture.
    auto pixels = PixelData::make(width, height);
    // Decoding into the ARGB layout fills alpha with 0xFF, so the result is premultiplied as is.
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size),
                      reinterpret_cast<unsigned char*>(pixels->data()), width, pixels->stride(), height, ARGB32_DECODE,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        fail(name, "JPEG decode failed", handle.get());
    pixels->markChanged();
    return pixels;
}

std::shared_ptr<PixelData> JpegCodec::decodeFile(const std::string& path) {
    std::vector<uint8_t> bytes = ImageCodec::readFile(path);
    return decode(bytes.data(), bytes.size(), path);
}

std::vector<uint8_t> JpegCodec::encode(const PixelData& pixels, int quality) {
    if (quality < 1 || quality > 100)
        throw std::invalid_argument("JpegCodec::encode: quality " + std::to_string(quality) + " is outside 1..100");
    if (pixels.empty()) throw CodecError("JPEG encode failed: a picture of 0 pixels cannot be encoded");

    Handle handle(tjInitCompress());
    if (!handle) throw CodecError("JPEG encode failed: cannot initialise the encoder");
    // A null buffer with length 0 makes the library allocate the output itself.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // Premultiplied colour with alpha ignored is exactly the picture composited over black.
    int result = tjCompress2(handle.get(), reinterpret_cast<const unsigned char*>(pixels.data()), pixels.width(),
                             pixels.stride(), pixels.height(), ARGB32_ENCODE, &buffer, &length, TJSAMP_420, quality, 0);
    // Ownership is taken before the result is checked, so the buffer is freed on failure too, and
    // also if the copy into the vector throws.
    std::unique_ptr<unsigned char, decltype(&tjFree)> owned(buffer, &tjFree);
    if (result != 0) fail({}, "JPEG encode failed", handle.get());
    return std::vector<uint8_t>(buffer, buffer + length);
}

void JpegCodec::encodeFile(const PixelData& pixels, const std::string& path, int quality) {
    std::vector<uint8_t> bytes;
    try {
        // encode() knows no path, so its CodecError is thrown again with one. Encoding ends before
        // writeFile starts, so a failure here leaves the target untouched.
        bytes = encode(pixels, quality);
    } catch (const CodecError& e) {
        throw CodecError::about(path, e.what());
    }
    ImageCodec::writeFile(path, bytes);
}

}  // namespace platform
