/* pxcodec: converts image files to and from the Windows bitmap format.
 *
 * Each conversion takes an input and an output file name (zero-terminated byte strings, used as the
 * system spells them) and returns PXCODEC_OK or one of the error codes below. After a failure,
 * PxCodecLastError() explains it in one line of English on the calling thread.
 *
 * The output is written atomically: a temporary file in the output's folder is renamed over the output
 * once complete, so a failed call leaves no new file and an existing output untouched. The input is only
 * read. Calls on different threads are independent. */
#ifndef PXCODEC_H
#define PXCODEC_H

#if defined(PXCODEC_BUILDING)
#define PXCODEC_API __attribute__((visibility("default")))
#else
#define PXCODEC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum PxCodecStatus {
  PXCODEC_OK = 0,
  PXCODEC_ERROR_INPUT = 1,       /* the input cannot be opened or read */
  PXCODEC_ERROR_FORMAT = 2,      /* the input is not a file of the expected kind */
  PXCODEC_ERROR_MALFORMED = 3,   /* the input breaks its format's rules */
  PXCODEC_ERROR_TRUNCATED = 4,   /* the input ends before its picture does */
  PXCODEC_ERROR_UNSUPPORTED = 5, /* a valid feature this library does not handle */
  PXCODEC_ERROR_LIMIT = 6,       /* the picture is larger than the limits allow */
  PXCODEC_ERROR_OUTPUT = 7,      /* the output cannot be written */
  PXCODEC_ERROR_MEMORY = 8,      /* not enough memory */
  PXCODEC_ERROR_INTERNAL = 9     /* a fault inside the library */
};

/* First stage: a picture file into a Windows bitmap. */
PXCODEC_API int JPEGToBitmap(const char *input, const char *output);
PXCODEC_API int PNGFileToBitmap(const char *input, const char *output);
PXCODEC_API int WMFToBitmap(const char *input, const char *output);

/* Second stage: any Windows bitmap into a picture file. */
PXCODEC_API int BitmapToJPEG(const char *input, const char *output);
PXCODEC_API int BitmapFileToPNG(const char *input, const char *output);
PXCODEC_API int BitmapToWMF(const char *input, const char *output);

/* The reason for the last failure on this thread; "" after a success. */
PXCODEC_API const char *PxCodecLastError(void);

/* The general meaning of a status code, in one line of English. */
PXCODEC_API const char *PxCodecStatusText(int status);

/* The most threads each later conversion called from this thread may use; 0, the default, lets it use
 * as many as help on the CPUs this process may use. A program that runs conversions on several threads at once gives
 * each a share of its cores. The files written are the same whatever the number. */
PXCODEC_API void PxCodecSetThreads(unsigned threads);

/* The quality of each later JPEG written from this thread, on libjpeg's scale from 1 (smallest file) to
 * 100 (most faithful); 90 is the default. Values outside the scale are taken as its nearest end. */
PXCODEC_API void PxCodecSetJpegQuality(int quality);

/* How hard each later PNG written from this thread is compressed, which changes only its size and the
 * time taken, never its pixels: 1 (fastest) to 12 (smallest, each part compressed with and without
 * filters), larger values taken as 12; 0, the default, compresses hard only the parts that repay it. */
PXCODEC_API void PxCodecSetPngEffort(unsigned effort);

/* The CPUs this process may run on: its affinity mask, fewer under a container's CPU quota. */
PXCODEC_API unsigned PxCodecUsableCpus(void);

/* The largest picture, in pixels in all, that each later conversion called from this thread accepts;
 * a larger one fails with PXCODEC_ERROR_LIMIT before it is decoded. 0, the default, keeps the
 * library's own limits (2^30 pixels, 2^28 for a drawn metafile); a higher value does not raise them. */
PXCODEC_API void PxCodecSetPixelLimit(unsigned long long pixels);

/* The most memory, in bytes, that the picture buffers of each later conversion called from this
 * thread may take; a conversion that would need more (a progressive JPEG's coefficients, an
 * interlaced PNG, a metafile's bitmaps) fails with PXCODEC_ERROR_LIMIT before it allocates them.
 * 0, the default, gives 1 GiB; a program that runs conversions on several threads at once gives
 * each a share of what it can spare. */
PXCODEC_API void PxCodecSetMemoryLimit(unsigned long long bytes);

enum PxCodecMetadata {
  PXCODEC_KEEP_ALL_METADATA = 0, /* the colour profile, EXIF, XMP and PNG text (the default) */
  PXCODEC_KEEP_COLOUR_PROFILE = 1, /* the colour profile (and a PNG's sRGB, gamma and chromaticities) only */
  PXCODEC_KEEP_NO_METADATA = 2 /* nothing: pixels of other colours are converted into sRGB first */
};

/* The metadata that each later conversion called from this thread keeps from its input, one of
 * enum PxCodecMetadata; other values keep everything. A metafile keeps none and holds sRGB pixels
 * whatever the choice. */
PXCODEC_API void PxCodecSetMetadata(int kept);

#ifdef __cplusplus
}
#endif

#endif
