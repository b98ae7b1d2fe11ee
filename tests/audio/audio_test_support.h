// Shared pieces of the audio tests: Ogg files made by sox and oggenc, the
// reference decode by oggdec, and an output device that records what the
// mixer asks of it and fails where a case says.
#pragma once

#include "audio/audio_output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A fresh folder under /tmp, removed with its contents at the end.
class temp_folder {
  public:
    temp_folder() {
        char name[] = "/tmp/palvent_audio_XXXXXX";
        path = mkdtemp(name) ? name : "/tmp";
    }
    ~temp_folder() {
        std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0)
            std::perror("rm");
    }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
    std::string path;
};

inline int run_shell(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// An Ogg Vorbis file of sox's synth effect: e.g. "1 sine 440", at a rate and
// channel count. 1 when sox and oggenc made it.
inline int make_ogg(const std::string &path, const std::string &synth, int rate = 44100, int channels = 1) {
    std::string wav = path + ".wav";
    std::string make = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
                       "' synth " + synth + " vol 0.5";
    int ok = run_shell(make) == 0 && run_shell("oggenc -Q -o '" + path + "' '" + wav + "'") == 0;
    unlink(wav.c_str());
    return ok;
}

// What oggdec makes of a file: 16-bit signed little-endian samples.
inline std::vector<int16_t> oggdec_samples(const std::string &path) {
    std::string raw = path + ".raw";
    std::vector<int16_t> samples;
    if (run_shell("oggdec -Q -R -b 16 -e 0 -s 1 -o '" + raw + "' '" + path + "'") != 0)
        return samples;
    std::ifstream in(raw, std::ios::binary);
    int16_t s;
    while (in.read(reinterpret_cast<char *>(&s), 2))
        samples.push_back(s);
    unlink(raw.c_str());
    return samples;
}

// Records the library calls; each step can fail with a code.
class fake_output_device : public audio_output_device {
  public:
    int initialize_error = 0;
    int device_index = 3;
    int has_device_info = 1;
    int open_error = 0, start_error = 0, stop_error = 0, close_error = 0;
    // The stream calls back once at start (as a real one soon does).
    int calls_back = 1;
    std::vector<std::string> calls;
    audio_callback_result (*callback)(int16_t *, unsigned long) = nullptr;
    int sleeps = 0;

    int initialize() override {
        calls.push_back("initialize");
        return initialize_error;
    }
    int default_output_device() override {
        calls.push_back("default_device");
        return device_index;
    }
    int device_low_latency(int, double &seconds) override {
        calls.push_back("device_info");
        seconds = 0.0125;
        return has_device_info;
    }
    int open_stream(int device, double, int rate, int frames,
                    audio_callback_result (*cb)(int16_t *, unsigned long)) override {
        calls.push_back("open:" + std::to_string(device) + ":" + std::to_string(rate) + ":" + std::to_string(frames));
        callback = cb;
        return open_error;
    }
    int start_stream() override {
        calls.push_back("start");
        if (!start_error && calls_back) {
            int16_t buffer[2 * 1024];
            callback(buffer, 1024);
        }
        return start_error;
    }
    int stop_stream() override {
        calls.push_back("stop");
        return stop_error;
    }
    int close_stream() override {
        calls.push_back("close");
        return close_error;
    }
    const char *error_text(int code) override {
        static std::string text;
        text = "fake error " + std::to_string(code);
        return text.c_str();
    }
    void terminate() override { calls.push_back("terminate"); }
    void sleep_ms(int) override { sleeps++; }

    int count(const std::string &name) const {
        int n = 0;
        for (const std::string &c : calls)
            n += c == name;
        return n;
    }
};
