// Speech through speech-dispatcher (libspeechd): the connection is opened on
// the first line to speak, starting the daemon when none runs.
#pragma once

#include "platform/speech_output.h"

#include <cstdint>
#include <memory>

class speech_dispatcher_output : public speech_output {
  public:
    speech_dispatcher_output();
    ~speech_dispatcher_output() override;
    speech_dispatcher_output(const speech_dispatcher_output &) = delete;
    speech_dispatcher_output &operator=(const speech_dispatcher_output &) = delete;

    void speak(const std::string &text) override;
    void cancel() override;
    // Whether speech-dispatcher was reached (after the first line).
    bool connected() const;

  private:
    bool open();
    struct connection;
    std::unique_ptr<connection> link;
};
