// Ogg Vorbis decoding through libvorbisfile.
#include "audio/oggdec.h"

#include "audio/soundpack_paths.h"
#include "core/library_code_notify.h"
#include "core/string_buffer.h"

#include <cstdlib>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

namespace {

// Sends a diagnostic to library_code_notify under this decoder's source tag. flags is the notify
// level, such as NOTIFY_PERR or NOTIFY_SOFTFAIL.
void oggdec_report(int flags, const char *text) { library_code_notify(text, flags, SOURCE_VESK_OGGDEC); }

// 1 when the file is an unbroken run of Ogg pages whose last page ends the
// stream. A file cut off (even at a page boundary) or with damaged pages
// fails; the decoder alone would play such a file shortened or with holes.
int ogg_pages_complete(FILE *file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    int clean = 1, pages = 0, last_ends_stream = 0;
    // Each pass gives one 4096-byte read to the sync state and drains every page it can now frame.
    // The loop ends only after a read returns 0, so pages framed from the last bytes are still
    // counted.
    for (;;) {
        char *space = ogg_sync_buffer(&sync, 4096);
        // When ogg_sync_buffer gives no space, got stays 0 and the scan ends as if at the end of
        // the file.
        size_t got = space ? fread(space, 1, 4096, file) : 0;
        ogg_sync_wrote(&sync, static_cast<long>(got));
        ogg_page page;
        long step;
        // ogg_sync_pageseek returns a positive page length, a negative count of bytes skipped to
        // find the next page, or 0 when it needs more data. Any skip marks the file unclean, but
        // scanning goes on.
        while ((step = ogg_sync_pageseek(&sync, &page)) != 0) {
            if (step < 0) {
                clean = 0;
            } else {
                pages++;
                // The flag is overwritten by each page, so only the end-of-stream flag of the very
                // last page decides the result.
                last_ends_stream = ogg_page_eos(&page);
            }
        }
        if (got == 0)
            break;
    }
    // Bytes left over are the start of a page that never ended.
    if (sync.fill > sync.returned)
        clean = 0;
    // The sync state is freed and the file is rewound, so ov_open_callbacks later reads it from
    // its first byte.
    ogg_sync_clear(&sync);
    rewind(file);
    // A file with no pages at all fails too, even though nothing was skipped.
    return clean && pages > 0 && last_ends_stream;
}

// Opens a regular file as an Ogg Vorbis stream; 1 on success. cannot_open
// tells apart a file that is missing (or not a regular file); with
// whole_file the pages are checked first.
int open_vorbis(const char *path, OggVorbis_File *vf, int &cannot_open, int whole_file = 0) {
    cannot_open = 0;
    // open_regular_file gives null for a path that is missing or not a regular file. Only this
    // case sets cannot_open, so callers can tell "not there" apart from "not Ogg Vorbis".
    FILE *file = open_regular_file(path);
    if (!file) {
        cannot_open = 1;
        return 0;
    }
    if (whole_file && !ogg_pages_complete(file)) {
        library_code_notify("Warning in vesk_oggdec_buffer::decode_from_file() - Ogg pages cut off or damaged.",
                            NOTIFY_PERR, SOURCE_VESK_OGGDEC);
        fclose(file);
        return 0;
    }
    // On success the OggVorbis_File owns the FILE, and ov_clear closes it later. On failure
    // libvorbisfile leaves the FILE to the caller, so it is closed here.
    if (ov_open_callbacks(file, vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        fclose(file);
        return 0;
    }
    return 1;
}

// Whether the link just read from still has the format the decode began with.
int link_format_matches(OggVorbis_File *vf, int section, int channels, long rate) {
    // ov_read reports which link of a chained file the data came from. A later link with another
    // channel count or rate would otherwise be written into output sized and labelled for the
    // first link.
    vorbis_info *info = ov_info(vf, section);
    return info && info->channels == channels && info->rate == rate;
}

} // namespace

vesk_oggdec_buffer::~vesk_oggdec_buffer() {
    if (buffer)
        buffer->release();
}

int vesk_oggdec_buffer::decode_from_file(const char *path, int64_t max_bytes) {
    // A limit under 1024 bytes is refused as too_large, reported as a soft failure, before the
    // file is touched.
    if (max_bytes < 1024) {
        oggdec_report(NOTIFY_SOFTFAIL, "vesk_oggdec_buffer::decode_from_file() - max size smaller than 1024 bytes.");
        return too_large;
    }
    OggVorbis_File vf;
    int missing = 0;
    // whole_file is set, so a cut-off or damaged page run is refused here as bad_format instead of
    // being decoded short.
    if (!open_vorbis(path, &vf, missing, 1)) {
        string_buffer text;
        if (missing) {
            text.printf("Warning in vesk_oggdec_buffer::decode_from_file() - unable to open file '%s'.", path);
            oggdec_report(NOTIFY_PERR, text.text);
            return cannot_open;
        }
        oggdec_report(NOTIFY_PERR, "Warning in vesk_oggdec_buffer::decode_from_file() - not an Ogg bitstream?");
        return bad_format;
    }
    vorbis_info *info = ov_info(&vf, -1);
    // ov_pcm_total with -1 gives the stated length in frames over all links. A negative value
    // means the length is unknown or an error occurred, and the file is refused.
    ogg_int64_t frames = ov_pcm_total(&vf, -1);
    if (!info || frames < 0 || info->channels < 1) {
        oggdec_report(NOTIFY_PERR, "Warning in vesk_oggdec_buffer::decode_from_file() - unable to fetch vfile info.");
        ov_clear(&vf);
        return bad_format;
    }
    const int channels = info->channels;
    const long rate = info->rate;
    // In 64 bits: a long file's size must not wrap into a small one.
    const int64_t expected = static_cast<int64_t>(frames) * channels * 2;
    // For example, 60 s of stereo at 44100 Hz is 2,646,000 frames × 2 channels × 2 bytes =
    // 10,584,000 bytes, and that total is compared with max_bytes.
    if (expected > max_bytes) {
        string_buffer text;
        text.printf("Warning in vesk_oggdec_buffer::decode_from_file() - file is too large for constraint, "
                    "estimated size %ld.",
                    static_cast<long>(expected));
        oggdec_report(NOTIFY_PERR, text.text);
        ov_clear(&vf);
        return too_large;
    }
    // A file stating zero frames still gets a 1-byte block. Otherwise a null result from malloc(0)
    // would be mistaken for running out of memory.
    char *data = static_cast<char *>(std::malloc(expected > 0 ? static_cast<size_t>(expected) : 1));
    if (!data) {
        ov_clear(&vf);
        return too_large;
    }
    int64_t total = 0;
    int status = decoded;
    while (total < expected) {
        int64_t want = expected - total;
        int section = 0;
        // The ov_read arguments ask for little-endian (0), 16-bit (2), signed (1) samples. Each
        // call requests at most 4096 bytes and never more than the room left in data.
        long got = ov_read(&vf, data + total, static_cast<int>(want < 4096 ? want : 4096), 0, 2, 1, &section);
        // 0 means the stream has ended. Stopping early is caught by the length check after the
        // loop.
        if (got == 0)
            break;
        if (got < 0 || !link_format_matches(&vf, section, channels, rate)) {
            oggdec_report(NOTIFY_PERR, "Warning in vesk_oggdec_buffer::decode_from_file() - error in ogg bitstream.");
            status = bad_format;
            break;
        }
        // Only the requested byte count is added to total, so total can never pass expected.
        if (got > want) {
            string_buffer text;
            text.printf("Warning in vesk_oggdec_buffer::decode_from_file() - read data past end of buffer?  Got %ld, "
                        "expected %ld.",
                        got, static_cast<long>(want));
            oggdec_report(NOTIFY_PWARN, text.text);
            got = static_cast<long>(want);
        }
        total += got;
    }
    if (status == decoded && total != expected) {
        string_buffer text;
        text.printf("Warning in vesk_oggdec_buffer::decode_from_file() - done reading, total size %ld, expected %ld.",
                    static_cast<long>(total), static_cast<long>(expected));
        oggdec_report(NOTIFY_PWARN, text.text);
        // A stream that ends before its stated length is cut off or broken:
        // refused rather than played short.
        status = bad_format;
    }
    // From here the decoder and its file are closed on every path. data survives only on success,
    // where the new buffer takes it over.
    ov_clear(&vf);
    if (status != decoded) {
        std::free(data);
        return status;
    }
    // A previous decode's buffer is released, so the holder keeps exactly one reference, to the
    // newest one.
    if (buffer)
        buffer->release();
    // total / 2 turns bytes into 16-bit samples over all channels. For example, 10,584,000 bytes
    // become 5,292,000 samples, which is 2,646,000 frames in stereo.
    buffer = new vesk_sample_buffer(static_cast<int>(rate), channels, total / 2, reinterpret_cast<int16_t *>(data));
    return decoded;
}

int vesk_oggdec_to_stereo_buffer(OggVorbis_File *vf, int16_t *dest, int n) {
    if (n < 2) {
        library_code_notify("Error in vesk_oggdec_to_mono_buffer(), need buffer size of at least 2 for stereo data.",
                            NOTIFY_SANITY, SOURCE_VESK_OGGDEC);
        return 0;
    }
    vorbis_info *info = ov_info(vf, -1);
    if (!info) {
        oggdec_report(NOTIFY_PERR, "vesk_oggdec_to_mono_buffer() - unable to fetch vfile info from decoder");
        return 0;
    }
    // n counts samples, not frames. It is rounded down to even so every frame gets both halves: n
    // = 7 becomes 6, which is three frames.
    n &= ~1;
    int written = 0;
    if (info->channels == 2) {
        while (written < n) {
            int section = 0;
            // Stereo decodes straight into dest. (n - written) * 2 is the room left in bytes, and
            // got / 2 turns the returned bytes back into samples.
            long got = ov_read(vf, reinterpret_cast<char *>(dest + written), (n - written) * 2, 0, 2, 1, &section);
            if (got == 0)
                break;
            if (got < 0 || !link_format_matches(vf, section, 2, info->rate)) {
                oggdec_report(NOTIFY_PWARN, "Warning in vesk_oggdec_direct_write() - error in ogg bitstream.");
                // A decoder error or a change of format ends the fill with whatever was already
                // written. A count of 0 from here looks to the stream's read like the end of the
                // file.
                break;
            }
            written += static_cast<int>(got / 2);
        }
    } else if (info->channels == 1) {
        int16_t block[1024];
        while (written < n) {
            // Each mono sample fills two output slots, so only half the remaining room is
            // requested, capped at the 1024-sample block. With n = 6 and nothing written yet, 3
            // mono samples are read and become 3 frames.
            int want = (n - written) / 2;
            if (want > 1024)
                want = 1024;
            int section = 0;
            long got = ov_read(vf, reinterpret_cast<char *>(block), want * 2, 0, 2, 1, &section);
            if (got == 0)
                break;
            if (got < 0 || !link_format_matches(vf, section, 1, info->rate)) {
                oggdec_report(NOTIFY_PWARN, "Warning in vesk_oggdec_mono_to_stereo() - error in ogg bitstream.");
                break;
            }
            for (long i = 0; i < got / 2; i++) {
                dest[written++] = block[i];
                dest[written++] = block[i];
            }
        }
    } else {
        string_buffer text;
        text.printf("Error in vesk_oggdec_to_stereo_buffer(), bad channel count %d.", info->channels);
        oggdec_report(NOTIFY_PERR, text.text);
        return 0;
    }
    return written;
}

vesk_oggdec_stream::~vesk_oggdec_stream() { close(); }

void vesk_oggdec_stream::close() {
    // ov_clear also closes the FILE the stream was opened on. On an already closed stream, only
    // is_open is cleared.
    if (file) {
        ov_clear(file);
        delete file;
        file = nullptr;
    }
    is_open = 0;
}

int vesk_oggdec_stream::open(const char *path, string_buffer &error) {
    // Any open stream is closed first and the end and progress markers are reset, so one object
    // can play several files in turn.
    close();
    at_end = 0;
    samples_decoded = 0;
    if (!path || !*path) {
        error.append("unable to open file");
        return 0;
    }
    // The OggVorbis_File is allocated here because the header only forward-declares it. This
    // object owns it until close.
    OggVorbis_File *vf = new OggVorbis_File;
    int missing = 0;
    if (!open_vorbis(path, vf, missing)) {
        delete vf;
        error.append(missing ? "unable to open file" : "file does not appear to contain an ogg bitstream");
        return 0;
    }
    vorbis_info *info = ov_info(vf, -1);
    if (!info) {
        ov_clear(vf);
        delete vf;
        error.append("unable to fetch vfile info from file");
        return 0;
    }
    ogg_int64_t frames = ov_pcm_total(vf, -1);
    // total_samples is frames × the file's own channel count, or 0 when the length is unknown. It
    // does not count the stereo output that read produces.
    total_samples = frames > 0 ? static_cast<int64_t>(frames) * info->channels : 0;
    rate = static_cast<int>(info->rate);
    channels = info->channels;
    file = vf;
    is_open = 1;
    return 1;
}

int vesk_oggdec_stream::read(int16_t *dest, int n) {
    if (!is_open)
        return 0;
    // A return of 0 closes the stream and sets at_end, whatever the cause: end of file, decoder
    // error or bad channel count. After that, read returns 0 until open is called again.
    int got = vesk_oggdec_to_stereo_buffer(file, dest, n);
    if (got == 0) {
        close();
        at_end = 1;
    }
    // samples_decoded counts stereo output samples, so a mono file adds two for each decoded
    // sample.
    samples_decoded += got;
    return got;
}
