// The one seam between the client and a speech synthesiser: a line to speak
// and a way to stop speaking. speech-dispatcher implements it
// (platform/speechd/); tests and benchmarks use their own.
#pragma once

#include <string>

class speech_output {
  public:
    virtual ~speech_output() = default;
    // Queues one line of text after what is already queued.
    virtual void speak(const std::string &text) = 0;
    // Stops what is being spoken and drops what is queued.
    virtual void cancel() = 0;
};
