// The automap's display-format probe. The map is drawn by software, so no
// OpenGL context is ever made; the probe still walks the formats from the
// richest to the plainest, asks the given test which the drawing supports,
// logs each answer and keeps the first supported attribute list, as the
// program's preferred drawing format.
#pragma once

#include <functional>
#include <vector>

// Attribute words of a format list.
enum gl_attribute {
    gl_end = 0,
    gl_rgba = 1,
    gl_double_buffer = 2,
    gl_sample_buffers = 3,
    gl_samples = 4,
    gl_depth = 5
};

struct gl_format {
    int sample_buffers, samples, depth_bits;
};

// The attribute list of one format: RGBA, double buffer, then sample
// buffers, samples and depth when asked for, ended by gl_end.
std::vector<int> gl_attribute_list(const gl_format &format);

// Walks the thirteen formats in order; returns 1 and sets the program's list
// on the first the test accepts, 0 (and an error at log level 1) when none is.
int autodetect_gl_config(const std::function<bool(const std::vector<int> &)> &supported);
// What the software drawing offers: the plain format, without multisampling
// or a depth buffer.
bool software_drawing_supports(const std::vector<int> &attributes);
// The list the last probe chose; empty before a probe or when none matched.
const std::vector<int> &gl_preferred_attributes();
