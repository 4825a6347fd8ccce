// Value conversions and picture formatting per second: double_to_fld / fld_to_double over each
// storage form, and formatting through a compiled numeric picture and in the default form.
#include "foundation/picture.h"
#include "foundation/value.h"

#include <benchmark/benchmark.h>

#include "bench/bench_install.h"

namespace {

// Indexed together with kind_names by the benchmark's argument. DenseRange(0, 3) includes both
// ends, so a new form needs an entry in each array and a higher upper bound in both registrations.
const uint16_t kinds[] = {
    fld_number_size(FLD_BINARY, 8, 2, true),
    fld_number_size(FLD_ZONED, 8, 2, true),
    fld_number_size(FLD_FLOAT, 8, 2, true),
    fld_number_size(FLD_DECIMAL, 8, 2, true),
};
const char* kind_names[] = {"binary", "zoned", "float", "decimal"};

void BM_double_to_fld(benchmark::State& state) {
    const uint16_t size = kinds[state.range(0)];
    unsigned char buf[16];
    double v = -123456.78;
    for (auto _ : state) {
        double_to_fld(&v, size, buf);
        benchmark::DoNotOptimize(buf);
        // Moves the input on at each pass, so one result cannot serve for all. Starting from
        // -123456.78, the value passes zero after about 12.3 million passes and is positive from
        // then on.
        v += 0.01;
    }
    state.SetLabel(kind_names[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_double_to_fld)->DenseRange(0, 3);

void BM_fld_to_double(benchmark::State& state) {
    const uint16_t size = kinds[state.range(0)];
    unsigned char buf[16];
    double v = -123456.78, out = 0;
    double_to_fld(&v, size, buf);
    for (auto _ : state) {
        fld_to_double(buf, size, &out);
        benchmark::DoNotOptimize(out);
        // The stored bytes never change, so the compiler is told that memory may have, and has to
        // treat buf as new input for the next conversion.
        benchmark::ClobberMemory();
    }
    state.SetLabel(kind_names[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_fld_to_double)->DenseRange(0, 3);

void BM_fmt_picture(benchmark::State& state) {
    picture_compile("$$$,$$$,$$9.99cr");
    // picture_compile leaves its result in globals; the size and the first 50 bytes of code are
    // copied so that the loop works on locals alone.
    const uint16_t size = picture_size;
    char code[50];
    for (int i = 0; i < 50; ++i) code[i] = picture_code[i];
    char out[64];
    double v = -1234567.89;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fmt_numeric(out, &v, size, code));
        v += 0.01;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_fmt_picture);

void BM_fmt_default(benchmark::State& state) {
    const uint16_t size = fld_number_size(FLD_BINARY, 10, 2, true);
    char out[64];
    double v = -1234567.89;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fmt_by_type(out, &v, size, 'N', 0));
        v += 0.01;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_fmt_default);

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv); }
