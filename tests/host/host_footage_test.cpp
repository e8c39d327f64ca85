// Footage files that declare more than they hold, or are damaged: refused before their pixels are
// decoded, with an error and nothing leaked. The files are made here, a few hundred bytes each.
#include "host_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

std::string outDir() {
    // Creating a folder that already exists is not an error, so each helper can call this without
    // checking first.
    std::string d = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-footage";
    fs::create_directories(d);
    return d;
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = outDir() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is handed to a decoder.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A w x h red RGB JPEG.
std::vector<uint8_t> encodeJpeg(int w, int h, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows this buffer itself and updates mem and size, and the caller has
    // to free it.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // This has to follow jpeg_set_defaults, which would overwrite the scan script. It makes the
    // file progressive, so its frame starts with FF C2 instead of FF C0.
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // One row serves for the whole picture: each third byte is red at 255 and the others stay 0.
    std::vector<JSAMPLE> row(size_t(w) * 3);
    for (int x = 0; x < w; ++x)
        row[size_t(x) * 3] = 255;
    while (c.next_scanline < c.image_height) {
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied only after jpeg_finish_compress, which flushes the last data and sets
    // the final size, and before the buffer is freed below.
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// The JPEG with its start-of-frame claiming another size.
std::vector<uint8_t> declareJpegSize(std::vector<uint8_t> jpeg, unsigned w, unsigned h) {
    // Starts after the two-byte start-of-image marker and looks for a baseline or progressive
    // frame marker. The bound i + 9 keeps the writes up to i + 8 inside the vector.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // After the marker come two length bytes and one precision byte, then the height
            // before the width, both big-endian. A width of 65495 is written as FF D7. Each size
            // has to fit in 16 bits.
            jpeg[i + 5] = uint8_t(h >> 8), jpeg[i + 6] = uint8_t(h);
            jpeg[i + 7] = uint8_t(w >> 8), jpeg[i + 8] = uint8_t(w);
            return jpeg;
        }
    ADD_FAILURE() << "no start of frame";
    return jpeg;
}

// The CRC that PNG uses, worked out bit by bit. The term 0u - (c & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is mixed in only for a set bit and no branch or
// table is needed.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A small PNG with its header claiming another size (checksum fixed, so only the size is wrong).
std::vector<uint8_t> pngDeclaring(unsigned w, unsigned h) {
    host::Image img;
    img.allocate(8, 8, 8);
    std::string path = outDir() + "/small.png";
    EXPECT_TRUE(host::writePng(path, img, nullptr));
    std::vector<uint8_t> png = readFile(path);
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), ..., CRC over type and data.
    auto put = [&](size_t at, uint32_t v) {
        // PNG stores its integers with the most significant byte first.
        png[at] = uint8_t(v >> 24), png[at + 1] = uint8_t(v >> 16), png[at + 2] = uint8_t(v >> 8),
        png[at + 3] = uint8_t(v);
    };
    put(16, w);
    put(20, h);
    // The checksum covers the 4 type bytes and the 13 header bytes from offset 12, and is stored
    // at 12 + 17 = 29. Left stale, it would get the file rejected as corrupt, and the size check
    // would not be what the test sees.
    put(29, crc32(&png[12], 17));
    return png;
}

} // namespace

TEST(HostFootage, DeclaredSizesPastTheLimitsAreRefusedBeforeDecoding) {
    const std::vector<uint8_t> progressive = encodeJpeg(8, 8, true), baseline = encodeJpeg(8, 8, false);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expect;
    } cases[] = {
        {"huge.jpg", declareJpegSize(progressive, 65495, 63861),
         "declares 65495 x 63861 pixels, more than 30000 on a side"},
        {"wide.jpg", declareJpegSize(baseline, 30001, 8),
         "declares 30001 x 8 pixels, more than 30000 on a side"},
        {"many.jpg", declareJpegSize(baseline, 20000, 20000),
         "declares 20000 x 20000 pixels, more than the footage limit"},
        {"huge.png", pngDeclaring(30000, 30000),
         "declares 30000 x 30000 pixels, more than the footage limit"},
        {"tall.png", pngDeclaring(8, 65536), "declares 8 x 65536 pixels, more than 30000 on a side"},
    };
    // The rows cover two separate limits. 30001 x 8 has few pixels but one side too long, while
    // 30000 x 30000 is exactly at the side limit and is refused for its 900 million pixels.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The files are tiny, so a refusal has to come from the size they declare and not from the
        // amount of data.
        EXPECT_LT(c.bytes.size(), 1024u);
        std::string path = writeFile(c.name, c.bytes);
        host::Footage f;
        std::string err;
        EXPECT_FALSE(host::decodeImageFile(path, f, &err));
        // rfind with position 0 only matches at the start, so this asks that the message begins
        // with the file's path.
        EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        EXPECT_FALSE(f.decoded);
        EXPECT_TRUE(f.argb.empty());
    }
}

TEST_F(HostFixture, AFootageLayerPastTheLimitsIsNotAdded) {
    std::string path = writeFile("huge-layer.png", pngDeclaring(30000, 30000));
    std::string err;
    size_t layers = comp->layers.size();
    EXPECT_EQ(h->addFootageLayer(*comp, path, &err), nullptr);
    EXPECT_NE(err.find("declares 30000 x 30000 pixels"), std::string::npos) << err;
    EXPECT_EQ(comp->layers.size(), layers);

    // The host's own limits apply: a smaller pixel limit refuses a small file.
    host::Host::Options o;
    // An 8 x 8 picture has 64 pixels, one more than this limit allows.
    o.footage.max_pixels = 63;
    h.reset();
    h = std::make_unique<host::Host>(o);
    // The fixture's comp belonged to the host that was just destroyed, so the new host needs a
    // composition of its own.
    host::Comp* c = h->newComp("Comp", 64, 32, 25, 2)->comp.get();
    std::string small = writeFile("small-layer.jpg", encodeJpeg(8, 8, false));
    EXPECT_EQ(h->addFootageLayer(*c, small, &err), nullptr);
    EXPECT_NE(err.find("more than the footage limit of 63 pixels"), std::string::npos) << err;
}

TEST(HostFootage, TheJpegDecoderWorksWithinAMemoryLimit) {
    // A progressive 8000 x 8000 picture is held whole while it is decoded (hundreds of MB).
    std::string path = writeFile("progressive-big.jpg", declareJpegSize(encodeJpeg(8, 8, true), 8000, 8000));
    host::FootageLimits limits;
    // One MiB, far below what the declared 64 million pixels need when they are held whole.
    limits.decoder_memory = 1 << 20;
    host::Footage f;
    std::string err;
    EXPECT_FALSE(host::decodeImageFile(path, f, &err, limits));
    EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
    // The message must have some text after the path and ": ", whatever the decoder's wording is.
    EXPECT_GT(err.size(), path.size() + 2);
    EXPECT_TRUE(f.argb.empty());
}

TEST(HostFootage, GoodAndDamagedJpegs) {
    std::vector<uint8_t> good = encodeJpeg(16, 8, false);
    // A second start of frame after the picture: libjpeg fails while finishing the decode, after
    // every row was read.
    std::vector<uint8_t> damaged = good;
    const uint8_t sof[] = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00};
    // Inserted before the last two bytes, the end-of-image marker, so the picture data ahead of it
    // stays intact.
    damaged.insert(damaged.end() - 2, std::begin(sof), std::end(sof));
    // Forty bytes end inside the headers, before any picture data.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);

    host::Footage f;
    std::string err;
    ASSERT_TRUE(host::decodeImageFile(writeFile("good.jpg", good), f, &err)) << err;
    EXPECT_EQ(f.width, 16);
    EXPECT_EQ(f.height, 8);
    ASSERT_EQ(f.argb.size(), 16u * 8 * 4);
    // Four bytes per pixel with alpha first. The colour checks leave some room because JPEG does
    // not keep exact values.
    EXPECT_EQ(f.argb[0], 255); // alpha
    EXPECT_GT(f.argb[1], 240); // red
    EXPECT_LT(f.argb[2], 16);  // green

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"damaged.jpg", damaged}, {"truncated.jpg", truncated}, {"empty.jpg", {}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeFile(c.name, c.bytes);
        host::Footage bad;
        // Cleared for each row, so a message left by the row before cannot satisfy the checks.
        err.clear();
        EXPECT_FALSE(host::decodeImageFile(path, bad, &err));
        EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
        EXPECT_GT(err.size(), path.size() + 2);
        // The damaged file delivers all its rows before it fails, and even then the footage must
        // not be marked as decoded.
        EXPECT_FALSE(bad.decoded);
    }
}

TEST(HostFootage, PngWritesThatFailSayWhy) {
    for (int depth : {8, 16, 32}) {
        SCOPED_TRACE(depth);
        host::Image img;
        img.allocate(4, 2, depth);
        // The parent folders do not exist and are not created, so opening the file fails at each
        // of the three bit depths.
        std::string path = outDir() + "/no/such/folder/frame.png";
        std::string err;
        EXPECT_FALSE(host::writePng(path, img, &err));
        EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
        EXPECT_GT(err.size(), path.size() + 2);
    }
}
