// Saving a configuration file without ever truncating the good copy: the new
// content goes to a temporary file in the same folder, and only when every
// write, the flush, the sync and the close succeeded is it renamed over the
// old file. On any failure the old file stays whole and the temporary goes.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

class vesk_safe_save {
  public:
    explicit vesk_safe_save(const std::string &target_path);
    ~vesk_safe_save();
    vesk_safe_save(const vesk_safe_save &) = delete;
    vesk_safe_save &operator=(const vesk_safe_save &) = delete;

    // Creates the temporary file; 0 with a reason when it cannot be made.
    int open(std::string *reason);
    FILE *file() const { return out; }
    // Finishes the file and moves it into place. `writer_failed` is the
    // caller's own record of a failed write (the XML writer's error flag).
    // A check, when given, reads the finished temporary file back (its path
    // is passed) and returns false to keep the old file in place.
    int commit(int writer_failed, std::string *reason,
               const std::function<bool(const std::string &)> &check = nullptr);

  private:
    std::string target;
    std::string temporary;
    FILE *out = nullptr;

    void discard();
};
