// The script walk the record check runs before a load, a quick load and each
// rollback step: on a plain script, and on the worst kind, one long message
// whose text lets the page's reader start a unit every 8 bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "script/vm_interp.h"
#include "script/vm_script_walk.h"

namespace {

constexpr u8 kOpcodeWait = 26;
constexpr u8 kOpcodeEnd = 40;

void put(std::vector<u8>& code, std::initializer_list<u8> bytes) { code.insert(code.end(), bytes); }

void put_end(std::vector<u8>& code) { put(code, {TOKEN_COMMAND, kOpcodeEnd, 0, 0}); }

// One message of about `size` bytes. Every 8 bytes of its text hold a name's
// end token and then a message token: the page's reader ends the text at each
// end token and reads a message from the token after it, whose text the
// window's reader reads on to the one message end at the script's end.
std::vector<u8> worst_script(u32 size) {
    std::vector<u8> code;
    put(code, {TOKEN_MESSAGE_TEXT, 0, 1, 0});
    while (code.size() + 8 + 8 <= size) put(code, {TOKEN_NAME_END, 0x81, 0x40, 0x81, TOKEN_MESSAGE_TEXT, 0, 1, 0});
    put(code, {TOKEN_MESSAGE_END, 0, 0, 0});
    put_end(code);
    return code;
}

// Names, messages and waits, each as both readers read it alike.
std::vector<u8> plain_script(u32 size) {
    std::vector<u8> code;
    for (u16 id = 0; code.size() + 44 + 4 <= size; ++id) {
        put(code, {TOKEN_NAME_TEXT, 0, 0, 0, 0x82, 0xA0, 0x82, 0xA2, TOKEN_NAME_END, 0, 0, 0});
        put(code, {TOKEN_MESSAGE_TEXT, 0, static_cast<u8>(id), static_cast<u8>(id >> 8)});
        for (int c = 0; c < 8; ++c) put(code, {0x82, static_cast<u8>(0xA0 + 2 * c)});
        put(code, {TOKEN_MESSAGE_END, 0, 0, 0});
        put(code, {TOKEN_COMMAND, kOpcodeWait, 0, 0, TOKEN_IMMEDIATE, 0, 5, 0});
    }
    put_end(code);
    return code;
}

void walk(benchmark::State& state, const std::vector<u8>& code, size_t units) {
    const u32 size = static_cast<u32>(code.size());
    for (auto _ : state) {
        std::vector<u32> starts = vm_unit_starts(code.data(), size);
        benchmark::DoNotOptimize(starts.data());
    }
    if (vm_unit_starts(code.data(), size).size() != units) state.SkipWithError("the walk found other units");
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * static_cast<s64>(size));
}

void BM_ScriptWalkWorst(benchmark::State& state) {
    const std::vector<u8> code = worst_script(static_cast<u32>(state.range(0)));
    // The first message, one inside it every 8 bytes, and the end command.
    walk(state, code, 1 + (code.size() - 12) / 8 + 1);
}
BENCHMARK(BM_ScriptWalkWorst)->Arg(128 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ScriptWalkPlain(benchmark::State& state) {
    const std::vector<u8> code = plain_script(static_cast<u32>(state.range(0)));
    // A name, a message and a wait every 44 bytes, and the end command.
    walk(state, code, (code.size() - 4) / 44 * 3 + 1);
}
BENCHMARK(BM_ScriptWalkPlain)->Arg(128 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
