// Lag-8 multiply-with-carry generator (multiplier 809430660). One process-wide
// instance, reseeded from the clock when first used; other instances start
// from the fixed initial state and repeat it after reset().
#pragma once

#include <cstdint>

struct string_buffer;
class vesk_secure_string;

class Random {
  public:
    Random();

    // An int in 1..range; 1 for a range of 1 or less.
    int rnd(int range);
    uint32_t raw();
    // In [0, 1).
    double unit();
    // n characters '0'..'9', 'a'..'v', each from the top five bits of one draw.
    void random_symbols(string_buffer &out, int n);
    void random_symbols(vesk_secure_string &out, int n);
    void random_symbols(char *dest, int n); // writes n characters and a terminator
    // Back to the state saved at construction.
    void reset();
    // reset(), then each lag word XOR= v after v := v * 1664525 + 1013904223,
    // then eight steps: the same v always gives the same sequence.
    void reseed(uint32_t v);
    // Mixes the bytes into the lag words, then runs eight steps.
    void mix_bytes(const unsigned char *bytes, int n);
    void seed_from_clock();

  private:
    int index;
    uint32_t lag[8];
    uint32_t carry;
    int saved_index;
    uint32_t saved_lag[8];
    uint32_t saved_carry;
};

// The process-wide instance, seeded from the clock on first use (GUI thread).
Random &process_random();
