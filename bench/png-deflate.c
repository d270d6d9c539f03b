/* Compresses the filtered image data of PNG files with zlib and libdeflate at several levels, on one
 * thread and as one buffer, and prints the size and time of each: the comparison behind the PNG
 * encoder's choice of compressor. Usage: png-deflate FILE.png... */
#include "png-bench.h"

#include <libdeflate.h>
#include <zlib.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The concatenated IDAT contents (one zlib stream) of a PNG file, inflated. */
static unsigned char *FilteredData(const char *name, size_t *size) {
  FILE *file = fopen(name, "rb");
  if (!file)
    return NULL;
  fseek(file, 0, SEEK_END);
  long bytes = ftell(file);
  fseek(file, 0, SEEK_SET);
  unsigned char *png = malloc(bytes), *stream = malloc(bytes);
  size_t streamBytes = 0;
  if (fread(png, 1, bytes, file) != (size_t)bytes)
    bytes = 0;
  fclose(file);
  for (long at = 8; at + 12 <= bytes;) {
    uint32_t length = BigEndian32(png + at);
    if (memcmp(png + at + 4, "IDAT", 4) == 0) {
      memcpy(stream + streamBytes, png + at + 8, length);
      streamBytes += length;
    }
    at += 12 + (long)length;
  }
  size_t capacity = 64 * streamBytes + (1 << 20);
  unsigned char *data = malloc(capacity);
  z_stream inflater = {0};
  inflateInit(&inflater);
  inflater.next_in = stream;
  inflater.avail_in = (uInt)streamBytes;
  inflater.next_out = data;
  inflater.avail_out = (uInt)capacity;
  int result = inflate(&inflater, Z_FINISH);
  *size = inflater.total_out;
  inflateEnd(&inflater);
  free(png);
  free(stream);
  if (result != Z_STREAM_END) {
    free(data);
    return NULL;
  }
  return data;
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    size_t size = 0;
    unsigned char *data = FilteredData(argv[i], &size);
    if (!data) {
      fprintf(stderr, "png-deflate: cannot read the image data of %s\n", argv[i]);
      return 1;
    }
    printf("%s: %zu bytes of filtered data\n", argv[i], size);
    size_t capacity = compressBound(size);
    unsigned char *out = malloc(capacity);
    static const int kZlibLevels[] = {6, 7, 9};
    for (size_t l = 0; l < sizeof kZlibLevels / sizeof *kZlibLevels; ++l) {
      uLongf outBytes = capacity;
      double start = Now();
      compress2(out, &outBytes, data, size, kZlibLevels[l]);
      printf("  zlib %2d        %10lu bytes %7.3f s\n", kZlibLevels[l], (unsigned long)outBytes, Now() - start);
    }
    {
      /* Literals and runs of the byte before only, as the encoder packs photographs too. */
      z_stream runs = {0};
      deflateInit2(&runs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 9, Z_RLE);
      runs.next_in = data;
      runs.avail_in = (uInt)size;
      runs.next_out = out;
      runs.avail_out = (uInt)capacity;
      double start = Now();
      deflate(&runs, Z_FINISH);
      printf("  zlib runs      %10lu bytes %7.3f s\n", runs.total_out, Now() - start);
      deflateEnd(&runs);
    }
    static const int kDeflateLevels[] = {6, 7, 8, 9, 10, 11, 12};
    for (size_t l = 0; l < sizeof kDeflateLevels / sizeof *kDeflateLevels; ++l) {
      struct libdeflate_compressor *compressor = libdeflate_alloc_compressor(kDeflateLevels[l]);
      double start = Now();
      size_t outBytes = libdeflate_zlib_compress(compressor, data, size, out, capacity);
      printf("  libdeflate %2d  %10zu bytes %7.3f s\n", kDeflateLevels[l], outBytes, Now() - start);
      libdeflate_free_compressor(compressor);
    }
    free(out);
    free(data);
  }
  return 0;
}
