// The tick's speech as one message for a screen reader.
#include "session/speech_batch.h"

void speech_batch::speak(const std::string &text) {
    if (text.empty())
        return;
    if (!pending.empty())
        pending += '\n';
    pending += text;
}

void speech_batch::flush() {
    if (pending.empty())
        return;
    std::string message;
    message.swap(pending);
    to->speak(message);
}
