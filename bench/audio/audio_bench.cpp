// Audio figures: the mixer's cost per object and frame, the longest mix of a
// 512-frame buffer with 32 objects, and how many times faster than real time
// a file decodes, beside oggdec on the same file.
#include "audio/audio_output.h"
#include "audio/oggdec.h"
#include "audio/sample_buffer.h"
#include "core/string_buffer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start) {
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// A buffer of noise long enough that no playout ends during a run.
vesk_sample_buffer *noise_buffer(int64_t frames) {
    int16_t *samples = static_cast<int16_t *>(std::malloc(frames * 2 * sizeof(int16_t)));
    uint32_t x = 12345;
    for (int64_t i = 0; i < frames * 2; i++) {
        x = x * 1664525u + 1013904223u;
        samples[i] = static_cast<int16_t>((x >> 16) % 8192) - 4096;
    }
    return new vesk_sample_buffer(44100, 2, frames * 2, samples);
}

void start_playouts(vesk_sample_buffer *buffer, int count) {
    for (int i = 0; i < count; i++)
        new vesk_audio_playout_from_buffer(buffer);
}

double mix_ns_per_object_frame(int objects) {
    const int frames_per_call = 1024, calls = 400;
    vesk_sample_buffer *buffer = noise_buffer(int64_t(frames_per_call) * calls + 1024);
    start_playouts(buffer, objects);
    std::vector<int16_t> out(2 * frames_per_call);
    vesk_audio_mix(out.data(), 1); // takes the incoming objects
    // Best of five rounds: the machine is shared, and a round that lost the
    // processor for a while says nothing about the mixer.
    double best = 0;
    for (int round = 0; round < 5; round++) {
        bench_clock::time_point start = bench_clock::now();
        for (int i = 0; i < calls / 5; i++)
            vesk_audio_mix(out.data(), frames_per_call);
        double elapsed = seconds_since(start);
        if (round == 0 || elapsed < best)
            best = elapsed;
    }
    vesk_audio_reap_objects();
    buffer->release();
    return best * 1e9 / (double(objects) * frames_per_call * (calls / 5));
}

// Processor time of this thread, in microseconds.
double thread_cpu_us() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The longest of 2000 mixes by the wall clock, the 99th percentile, and the
// longest by the thread's processor time (the wall clock's longest is often
// a moment the scheduler gave to another process).
double callback_max_us(int objects, int frames, double &p99, double &longest_cpu) {
    const int calls = 2000;
    vesk_sample_buffer *buffer = noise_buffer(int64_t(frames) * calls + 1024);
    start_playouts(buffer, objects);
    std::vector<int16_t> out(2 * frames);
    vesk_audio_mix(out.data(), 1);
    std::vector<double> times;
    longest_cpu = 0;
    for (int i = 0; i < calls; i++) {
        double cpu_start = thread_cpu_us();
        bench_clock::time_point start = bench_clock::now();
        vesk_audio_mix(out.data(), frames);
        times.push_back(seconds_since(start) * 1e6);
        double cpu = thread_cpu_us() - cpu_start;
        if (cpu > longest_cpu)
            longest_cpu = cpu;
    }
    std::sort(times.begin(), times.end());
    double longest = times.back();
    p99 = times[times.size() * 99 / 100];
    vesk_audio_reap_objects();
    buffer->release();
    return longest;
}

// Seconds of audio decoded per second of work, through the music decoder.
double decode_x_realtime(const std::string &path, double &audio_seconds) {
    vesk_oggdec_stream stream;
    string_buffer error;
    bench_clock::time_point start = bench_clock::now();
    if (!stream.open(path.c_str(), error))
        return 0;
    std::vector<int16_t> block(88200);
    int64_t samples = 0;
    int got;
    while ((got = stream.read(block.data(), static_cast<int>(block.size()))) > 0)
        samples += got;
    double elapsed = seconds_since(start);
    audio_seconds = double(samples) / 2 / 44100;
    return audio_seconds / elapsed;
}

double oggdec_x_realtime(const std::string &path, double audio_seconds) {
    std::string command = "oggdec -Q -R -b 16 -e 0 -s 1 -o /dev/null '" + path + "'";
    bench_clock::time_point start = bench_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return audio_seconds / seconds_since(start);
}

} // namespace

int main() {
    std::printf("mix_ns_per_object_frame_8: %.3f ns\n", mix_ns_per_object_frame(8));
    std::printf("mix_ns_per_object_frame_32: %.3f ns\n", mix_ns_per_object_frame(32));
    double p99 = 0, longest_cpu = 0;
    double longest = callback_max_us(32, 512, p99, longest_cpu);
    double buffer_us = 512.0 / 44100 * 1e6;
    std::printf("callback_max_us_512_frames_32_objects: %.1f us\n", longest);
    std::printf("callback_max_share_of_buffer: %.2f %%\n", longest / buffer_us * 100);
    std::printf("callback_p99_us_512_frames_32_objects: %.1f us\n", p99);
    std::printf("callback_p99_share_of_buffer: %.2f %%\n", p99 / buffer_us * 100);
    std::printf("callback_max_cpu_us_512_frames_32_objects: %.1f us\n", longest_cpu);
    std::printf("callback_max_cpu_share_of_buffer: %.2f %%\n", longest_cpu / buffer_us * 100);

    char folder[] = "/tmp/palvent_audio_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    std::string wav = std::string(folder) + "/music.wav", ogg = std::string(folder) + "/music.ogg";
    std::string make = "sox -q -n -r 44100 -c 2 -b 16 '" + wav +
                       "' synth 60 pinknoise sine 220 vol 0.4 && oggenc -Q -o '" + ogg + "' '" + wav + "'";
    if (std::system(make.c_str()) == 0) {
        double audio_seconds = 0;
        // Best of five each, taken in turns, so a busy moment of the
        // machine does not decide for one side.
        double ours = 0, theirs = 0;
        for (int i = 0; i < 5; i++) {
            double x = decode_x_realtime(ogg, audio_seconds);
            ours = x > ours ? x : ours;
            double y = oggdec_x_realtime(ogg, audio_seconds);
            theirs = y > theirs ? y : theirs;
        }
        std::printf("decode_x_realtime: %.1f x\n", ours);
        std::printf("oggdec_x_realtime: %.1f x\n", theirs);
        if (theirs > 0)
            std::printf("decode_vs_oggdec: %.1f %%\n", ours / theirs * 100);
    }
    std::string clean = std::string("rm -rf '") + folder + "'";
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
