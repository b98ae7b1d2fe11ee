// The drawing-format probe behind the automap.
#include "panels/automap_gl_config.h"

#include "core/log.h"

namespace {

// Formats run from richest to plainest, given as sample buffers, samples and depth bits. The last,
// all zero, gives the bare RGBA double-buffer list.
const gl_format formats[] = {{1, 9, 32}, {1, 9, 24}, {1, 9, 16}, {1, 4, 32}, {1, 4, 24}, {1, 4, 16}, {1, 0, 32},
                             {1, 0, 24}, {1, 0, 16}, {0, 0, 32}, {0, 0, 24}, {0, 0, 16}, {0, 0, 0}};

std::vector<int> &preferred() {
    // A function-local static, so the list exists from its first use.
    static std::vector<int> list;
    return list;
}

} // namespace

std::vector<int> gl_attribute_list(const gl_format &f) {
    std::vector<int> list = {gl_rgba, gl_double_buffer};
    if (f.sample_buffers) {
        list.push_back(gl_sample_buffers);
        list.push_back(1);
    }
    if (f.samples > 0) {
        list.push_back(gl_samples);
        list.push_back(f.samples);
    }
    if (f.depth_bits > 0) {
        list.push_back(gl_depth);
        list.push_back(f.depth_bits);
    }
    list.push_back(gl_end);
    return list;
}

int autodetect_gl_config(const std::function<bool(const std::vector<int> &)> &supported) {
    // Cleared first, so a probe that finds nothing leaves the list empty.
    preferred().clear();
    bool found = false;
    for (const gl_format &f : formats) {
        const std::vector<int> list = gl_attribute_list(f);
        // An empty test function rejects every format.
        const bool ok = supported && supported(list);
        // Every format is still tested after a match so that each answer is logged, but only the
        // first match is kept.
        if (log_level >= 3) {
            if (ok)
                log_printf("autodetect_gl_config() - success for sample buffers %d, supersample count %d, depth "
                           "buffer %d.%s\n",
                           f.sample_buffers, f.samples, f.depth_bits, found ? "" : " (preferred)");
            else
                log_printf("autodetect_gl_config() - failure for sample buffers %d, supersample count %d, depth "
                           "buffer %d.\n",
                           f.sample_buffers, f.samples, f.depth_bits);
        }
        if (ok && !found) {
            preferred() = list;
            found = true;
        }
    }
    if (!found && log_level >= 1)
        log_printf("Error in autodetect_gl_config() - no valid configurations found.\n");
    return found ? 1 : 0;
}

bool software_drawing_supports(const std::vector<int> &attributes) {
    // Scanning stops at gl_end; any sample-buffer, sample or depth word refuses the list, and so
    // does a list without gl_end. Under this test only the last, all-zero format passes.
    for (size_t i = 0; i < attributes.size(); i++) {
        const int word = attributes[i];
        if (word == gl_end)
            return true;
        if (word == gl_sample_buffers || word == gl_samples || word == gl_depth)
            return false;
    }
    return false;
}

const std::vector<int> &gl_preferred_attributes() { return preferred(); }
