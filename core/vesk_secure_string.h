// Heap text buffer for key material and identifiers: fixed capacity given at
// construction, and the storage is zeroed before it is freed.
#pragma once

class vesk_secure_string {
  public:
    explicit vesk_secure_string(int capacity);
    ~vesk_secure_string();
    vesk_secure_string(const vesk_secure_string &) = delete;
    vesk_secure_string &operator=(const vesk_secure_string &) = delete;

    int append(const char *s);
    int append_bytes(const char *s, int n);
    int append_char(char c);
    int printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void reset();
    int is_overflowed() const { return length >= capacity; }
    const char *c_str() const { return text; }

    char *text;
    int capacity;
    int quiet = 0;
    int length = 0;

  private:
    void overflow_report();
};
