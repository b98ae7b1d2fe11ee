// How the clipboard helpers treat a clipboard that another program holds
// for a moment, and how much text they move.
#pragma once

#include <cstddef>
#include <functional>

const int clipboard_open_tries = 300;
const int clipboard_retry_ms = 10;
const size_t clipboard_text_limit = 500000; // characters, both directions

// Calls `try_open` until it succeeds, at most clipboard_open_tries times,
// with `sleep_ms`(clipboard_retry_ms) between two tries; true on success.
bool open_clipboard_with_retries(const std::function<bool()> &try_open, const std::function<void(int)> &sleep_ms);
