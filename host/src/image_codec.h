/* libjpeg behind a C interface. It reports errors with longjmp; every setjmp
   and every longjmp stays inside image_codec.c, so no C++ object is ever jumped over. Pixel
   buffers belong to the caller. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a file may declare before it is decoded. */
typedef struct qrv_image_limits {
    int64_t max_side;        /* width and height */
    uint64_t max_pixels;     /* width x height */
    uint64_t decoder_memory; /* libjpeg's max_memory_to_use */
} qrv_image_limits;

typedef struct qrv_jpeg_reader qrv_jpeg_reader;

/* Reads a JPEG's header from the open file, which the reader owns from here on (closed on failure
   too), and checks its size against the limits. Null on failure, with the reason in message (always
   terminated). */
qrv_jpeg_reader* qrv_jpeg_open(FILE* file, const qrv_image_limits* limits, int* width, int* height,
                               char* message, size_t message_size);
/* Decodes the picture into argb: width x height straight 8-bit ARGB pixels, alpha 255. 0 on success. */
int qrv_jpeg_read(qrv_jpeg_reader* reader, uint8_t* argb, char* message, size_t message_size);
/* Closes the file and frees the decoder; null is ignored. */
void qrv_jpeg_close(qrv_jpeg_reader* reader);

#ifdef __cplusplus
}
#endif
