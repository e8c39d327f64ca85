/* libjpeg calls whose errors longjmp: the jumps start and land in this file only. */
#include "host/src/image_codec.h"

#include <errno.h>
#include <limits.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

/* strncpy leaves no terminator when the text fills the space, so the last byte is set to zero by
   hand. A null or zero-sized message is skipped. */
static void setMessage(char* message, size_t size, const char* text) {
    if (message && size) {
        strncpy(message, text, size - 1);
        message[size - 1] = 0;
    }
}

/* ---- JPEG ---- */

struct JpegError {
    /* Must stay the first member: jpegFail casts libjpeg's pointer to this manager back to the
       whole JpegError. */
    struct jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct qrv_jpeg_reader {
    struct jpeg_decompress_struct cinfo;
    struct JpegError err;
    FILE* file;
    JSAMPLE* row;
};

/* libjpeg requires error_exit not to return. The jump lands in the setjmp set last, so each
   function that calls into the decoder sets its own before its first call. */
static void jpegFail(j_common_ptr cinfo) {
    struct JpegError* e = (struct JpegError*)cinfo->err;
    (*cinfo->err->format_message)(cinfo, e->message);
    longjmp(e->jump, 1);
}

/* Warnings (a damaged stream that can still be shown) are not printed. */
static void jpegQuiet(j_common_ptr cinfo) {
    (void)cinfo;
}

qrv_jpeg_reader* qrv_jpeg_open(FILE* file, const qrv_image_limits* limits, int* width, int* height,
                               char* message, size_t message_size) {
    /* volatile: read again after a jump back to the setjmp below */
    qrv_jpeg_reader* volatile r = calloc(1, sizeof(qrv_jpeg_reader));
    /* No reader exists yet to own the file, so it is closed here; later failures leave that to
       qrv_jpeg_close. */
    if (!r) {
        setMessage(message, message_size, "out of memory");
        fclose(file);
        return NULL;
    }
    r->file = file;
    /* Fills in the default handlers, so the two replacements have to come after it. */
    r->cinfo.err = jpeg_std_error(&r->err.mgr);
    r->err.mgr.error_exit = jpegFail;
    r->err.mgr.output_message = jpegQuiet;
    /* Set before the decoder is created, since creation can itself fail through error_exit. */
    if (setjmp(r->err.jump)) {
        setMessage(message, message_size, r->err.message);
        qrv_jpeg_close(r);
        return NULL;
    }
    jpeg_create_decompress(&r->cinfo);
    /* The memory manager exists only once the decoder is created. The field is a long, so a larger
       limit is clamped to LONG_MAX. */
    r->cinfo.mem->max_memory_to_use =
        limits->decoder_memory > (uint64_t)LONG_MAX ? LONG_MAX : (long)limits->decoder_memory;
    jpeg_stdio_src(&r->cinfo, r->file);
    jpeg_read_header(&r->cinfo, TRUE);
    const uint64_t w = r->cinfo.image_width, h = r->cinfo.image_height;
    char text[160];
    if ((int64_t)w > limits->max_side || (int64_t)h > limits->max_side) {
        snprintf(text, sizeof text, "declares %llu x %llu pixels, more than %lld on a side",
                 (unsigned long long)w, (unsigned long long)h, (long long)limits->max_side);
    } else if (w * h > limits->max_pixels) {
        snprintf(text, sizeof text, "declares %llu x %llu pixels, more than the footage limit of %llu pixels",
                 (unsigned long long)w, (unsigned long long)h, (unsigned long long)limits->max_pixels);
    } else {
        /* Has to fall between reading the header, which picks a default, and starting
           decompression, which fixes the output layout. */
        r->cinfo.out_color_space = JCS_RGB;
        *width = (int)w;
        *height = (int)h;
        return r;
    }
    setMessage(message, message_size, text);
    qrv_jpeg_close(r);
    return NULL;
}

/* Needs its own setjmp because the one in qrv_jpeg_open died when that function returned. On
   failure the reader stays open and the caller still has to close it. */
int qrv_jpeg_read(qrv_jpeg_reader* r, uint8_t* argb, char* message, size_t message_size) {
    if (setjmp(r->err.jump)) {
        setMessage(message, message_size, r->err.message);
        return -1;
    }
    jpeg_start_decompress(&r->cinfo);
    const size_t w = r->cinfo.output_width;
    /* The caller sized argb from the header's dimensions; any other output size or component count
       would not fit the loops below. */
    if (r->cinfo.output_width != r->cinfo.image_width || r->cinfo.output_height != r->cinfo.image_height ||
        r->cinfo.output_components != 3) {
        setMessage(message, message_size, "unexpected decoded layout");
        return -1;
    }
    /* Kept in the reader and not in a local, so qrv_jpeg_close can free it after a jump out of the
       loop. */
    r->row = malloc(w * 3);
    if (!r->row) {
        setMessage(message, message_size, "out of memory");
        return -1;
    }
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        /* Taken before the read, which advances output_scanline. */
        uint8_t* out = argb + (size_t)r->cinfo.output_scanline * w * 4;
        JSAMPROW rp = r->row;
        jpeg_read_scanlines(&r->cinfo, &rp, 1);
        for (size_t x = 0; x < w; ++x) {
            /* RGB 10, 20, 30 becomes the bytes 255, 10, 20, 30. */
            out[x * 4] = 255;
            out[x * 4 + 1] = r->row[x * 3];
            out[x * 4 + 2] = r->row[x * 3 + 1];
            out[x * 4 + 3] = r->row[x * 3 + 2];
        }
    }
    jpeg_finish_decompress(&r->cinfo);
    return 0;
}

void qrv_jpeg_close(qrv_jpeg_reader* r) {
    if (!r)
        return;
    jpeg_destroy_decompress(&r->cinfo); /* harmless before or after a failed create */
    if (r->file)
        fclose(r->file);
    free(r->row);
    free(r);
}
