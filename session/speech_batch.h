// Speech handed to a screen reader. A reader cuts off what it is saying with
// each new message, so what self-voicing says within one tick goes to it as
// one message, the lines in order, instead of only the last being heard.
#pragma once

#include "platform/speech_output.h"

#include <string>

class speech_batch : public speech_output {
  public:
    explicit speech_batch(speech_output &to) : to(&to) {}
    // Joins the tick's message.
    void speak(const std::string &text) override;
    // Drops what is not sent yet (the reader cuts off the rest itself at the
    // next message).
    void cancel() override { pending.clear(); }
    // Sends what was said since the last call as one message.
    void flush();
    bool has_pending() const { return !pending.empty(); }

  private:
    speech_output *to;
    std::string pending;
};
