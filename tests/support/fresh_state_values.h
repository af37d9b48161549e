// What a fresh process holds in every variable the resets put back, kept
// before the first test, so that a reset that gives another value is found
// before the test it would mislead.
#pragma once

#include <string>
#include <vector>

class FreshStateValues {
public:
    // Reads this program's symbol table and keeps the variables' bytes as they
    // are now: to be called once, before the first reset.
    void take(std::string& error);
    bool taken() const { return taken_; }
    // After the resets: each variable whose reset did not give its fresh value,
    // named with its file and its subsystem.
    std::vector<std::string> not_fresh() const;

private:
    struct Bytes {
        std::string what;
        const unsigned char* address;
        std::vector<unsigned char> fresh;
    };
    struct Contents {
        std::string what;
        bool (*is_fresh)();
    };
    bool taken_ = false;
    std::vector<Bytes> bytes_;
    std::vector<Contents> contents_;
};
