// Ogg Vorbis decoding (libvorbisfile): whole files into a sample buffer for
// sound effects, and a stream decoded piece by piece into stereo for music.
#pragma once

#include "audio/sample_buffer.h"

#include <cstdint>

struct string_buffer;
struct OggVorbis_File;

// The whole-file decoder's result holder.
class vesk_oggdec_buffer {
  public:
    enum result { decoded = 0, cannot_open = 1, bad_format = 2, too_large = 3 };

    vesk_oggdec_buffer() = default;
    ~vesk_oggdec_buffer();
    vesk_oggdec_buffer(const vesk_oggdec_buffer &) = delete;
    vesk_oggdec_buffer &operator=(const vesk_oggdec_buffer &) = delete;

    // Decodes a whole file of at most max_bytes of 16-bit samples. A file
    // whose stream breaks off before its stated length, or whose linked
    // streams change format, is refused as bad_format.
    int decode_from_file(const char *path, int64_t max_bytes);

    // The buffer of the last successful decode (this holder's reference).
    vesk_sample_buffer *buffer = nullptr;
};

// A file decoded in pieces into 16-bit stereo (mono doubled).
class vesk_oggdec_stream {
  public:
    vesk_oggdec_stream() = default;
    ~vesk_oggdec_stream();
    vesk_oggdec_stream(const vesk_oggdec_stream &) = delete;
    vesk_oggdec_stream &operator=(const vesk_oggdec_stream &) = delete;

    // 1 on success; on failure the reason is appended to error.
    int open(const char *path, string_buffer &error);
    // Up to n samples (an even count) into dest; 0 at the end of the
    // stream, which closes it and sets at_end.
    int read(int16_t *dest, int n);
    void close();

    int64_t total_samples = 0;
    int64_t samples_decoded = 0;
    int rate = 0;
    int channels = 2;
    int is_open = 0;
    int at_end = 0;

  private:
    OggVorbis_File *file = nullptr;
};

// Decodes up to n samples of stereo output from an open stream: stereo
// files directly, mono files with each sample written twice. Returns the
// samples written; 0 at the end, on a decoder error or a bad channel count.
int vesk_oggdec_to_stereo_buffer(OggVorbis_File *file, int16_t *dest, int n);
