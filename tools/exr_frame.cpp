#include "tools/exr_frame.h"

#include "framework/files/io/atomic_file.h"
#include "host/src/renderer.h"
#include "host/src/row_bands.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace quorvale_cli {
namespace {

// The encoder writes into memory; the bytes reach the disk through the atomic file afterwards.
class MemoryStream : public Imf::OStream {
public:
    MemoryStream() : Imf::OStream("memory") {}
    void write(const char c[], int n) override {
        if (at_ + std::uint64_t(n) > bytes_.size())
            bytes_.resize(at_ + std::uint64_t(n));
        std::memcpy(bytes_.data() + at_, c, std::size_t(n));
        at_ += std::uint64_t(n);
    }
    uint64_t tellp() override { return at_; }
    void seekp(uint64_t pos) override { at_ = pos; }
    const std::vector<char>& bytes() const { return bytes_; }

private:
    std::vector<char> bytes_;
    std::uint64_t at_ = 0;
};

} // namespace

bool writeExr(const std::string& path, const host::Image& image, std::string* error) {
    if (image.depth != 32 || image.width <= 0 || image.height <= 0 ||
        image.bytes.size() < image.rowbytes() * std::size_t(image.height)) {
        if (error)
            *error = path + ": not a float frame";
        return false;
    }
    // Planar R, G, B, A with the colour premultiplied.
    const std::size_t n = std::size_t(image.width) * std::size_t(image.height);
    std::vector<float> planes(n * 4);
    const float* argb = reinterpret_cast<const float*>(image.bytes.data());
    const int workers = host::frameWorkers();
    const std::size_t width = std::size_t(image.width);
    host::forRowBands(image.height, host::rowBandCount(image.height, image.rowbytes(), workers),
                      [&](int, int first, int end) {
                          for (std::size_t i = std::size_t(first) * width; i < std::size_t(end) * width;
                               ++i) {
                              const float a = argb[i * 4];
                              planes[i] = argb[i * 4 + 1] * a;
                              planes[n + i] = argb[i * 4 + 2] * a;
                              planes[2 * n + i] = argb[i * 4 + 3] * a;
                              planes[3 * n + i] = a;
                          }
                      });
    MemoryStream stream;
    try {
        // The blocks of scan lines are compressed on the library's worker threads; the file's bytes
        // are the same for any count.
        if (Imf::globalThreadCount() != workers)
            Imf::setGlobalThreadCount(workers);
        Imf::Header header(image.width, image.height);
        header.compression() = Imf::ZIP_COMPRESSION;
        const char* names[4] = {"R", "G", "B", "A"};
        Imf::FrameBuffer frame;
        for (int c = 0; c < 4; ++c) {
            header.channels().insert(names[c], Imf::Channel(Imf::FLOAT));
            frame.insert(names[c],
                         Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(planes.data() + std::size_t(c) * n),
                                    sizeof(float), sizeof(float) * std::size_t(image.width)));
        }
        Imf::OutputFile out(stream, header);
        out.setFrameBuffer(frame);
        out.writePixels(image.height);
    } catch (const std::exception& e) {
        if (error)
            *error = path + ": cannot encode OpenEXR: " + e.what();
        return false;
    }
    qrv_io::AtomicFile file(path);
    if (!file.open(error))
        return false;
    const std::vector<char>& bytes = stream.bytes();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        return file.fail("cannot write", errno, error);
    return file.commit(error);
}

} // namespace quorvale_cli
