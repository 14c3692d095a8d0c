// ZUFFT against FFTW and KissFFT. Every case times one transform of N points
// including the copy of fresh input into the transform's arrays (the same
// copy for every library), so that repeated unscaled transforms never run
// into overflow. Direction: the unscaled inverse (ZUFFT direction -1, FFTW
// backward, KissFFT inverse). ratio_table.py turns the JSON output into a
// table of time ratios.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fft.h>

#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "ZuFFT.h"

namespace orven::bench {

namespace {

template <class T>
std::vector<T> randomValues(size_t count) {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<T> v(count);
    for (auto& x : v) x = static_cast<T>(dist(gen));
    return v;
}

template <class T>
constexpr int precisionOf() {
    return sizeof(T) == sizeof(double) ? 1 : 2;
}

// ZUFFT, complex interleaved in the caller's array (its in-place layout).
template <class T>
void zufftInterleaved(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto input = randomValues<T>(2 * n);
    std::vector<T> data(2 * n);
    ZuFFTHandle h = ZuFFTInit(precisionOf<T>(), n, -1, 0, nullptr, 0x06, 0x42, nullptr, 0, nullptr);
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), sizeof(T) * 2 * n);
        ZuFFT(h, data.data(), nullptr);
        benchmark::DoNotOptimize(data.data());
    }
    ZuFFTClose(h);
}

// ZUFFT, split arrays in and out (the console's layout).
template <class T>
void zufftSplit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto re0 = randomValues<T>(n), im0 = randomValues<T>(n);
    std::vector<T> re(n), im(n);
    ZuFFTHandle h = ZuFFTInit(precisionOf<T>(), n, -1, 0, nullptr, 0x0a, 0x82, nullptr, 0, nullptr);
    for (auto _ : state) {
        std::memcpy(re.data(), re0.data(), sizeof(T) * n);
        std::memcpy(im.data(), im0.data(), sizeof(T) * n);
        ZuFFT(h, re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
    }
    ZuFFTClose(h);
}

// FFTW in place on interleaved complex values, planned with FFTW_MEASURE.
void fftwDouble(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto input = randomValues<double>(2 * n);
    fftw_complex* data = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    for (auto _ : state) {
        std::memcpy(data, input.data(), sizeof(double) * 2 * n);
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
}

void fftwSingle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto input = randomValues<float>(2 * n);
    fftwf_complex* data = fftwf_alloc_complex(n);
    fftwf_plan plan = fftwf_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    for (auto _ : state) {
        std::memcpy(data, input.data(), sizeof(float) * 2 * n);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}

// FFTW on split arrays in place (its guru interface), single precision.
void fftwSplitSingle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto re0 = randomValues<float>(n), im0 = randomValues<float>(n);
    float* re = fftwf_alloc_real(n);
    float* im = fftwf_alloc_real(n);
    fftwf_iodim dim = {n, 1, 1};
    // The inverse is the forward transform with real and imaginary swapped.
    fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, im, re, im, re, FFTW_MEASURE);
    for (auto _ : state) {
        std::memcpy(re, re0.data(), sizeof(float) * n);
        std::memcpy(im, im0.data(), sizeof(float) * n);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(re);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(re);
    fftwf_free(im);
}

// KissFFT (single precision only), out of place.
void kissSingle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto input = randomValues<float>(2 * n);
    std::vector<kiss_fft_cpx> in(n), out(n);
    kiss_fft_cfg cfg = kiss_fft_alloc(n, 1, nullptr, nullptr);
    for (auto _ : state) {
        std::memcpy(in.data(), input.data(), sizeof(float) * 2 * n);
        kiss_fft(cfg, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    kiss_fft_free(cfg);
}

// KissFFT on split arrays: packed, transformed and unpacked.
void kissSplitSingle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto re0 = randomValues<float>(n), im0 = randomValues<float>(n);
    std::vector<float> re(n), im(n);
    std::vector<kiss_fft_cpx> in(n), out(n);
    kiss_fft_cfg cfg = kiss_fft_alloc(n, 1, nullptr, nullptr);
    for (auto _ : state) {
        std::memcpy(re.data(), re0.data(), sizeof(float) * n);
        std::memcpy(im.data(), im0.data(), sizeof(float) * n);
        for (int i = 0; i < n; ++i) in[i] = {re[i], im[i]};
        kiss_fft(cfg, in.data(), out.data());
        for (int i = 0; i < n; ++i) {
            re[i] = out[i].r;
            im[i] = out[i].i;
        }
        benchmark::DoNotOptimize(re.data());
    }
    kiss_fft_free(cfg);
}

void powersOfTwo(benchmark::internal::Benchmark* b) {
    for (int n = 8; n <= 65536; n *= 2) b->Arg(n);
}
void otherSizes(benchmark::internal::Benchmark* b) {
    for (int n : {100, 1000, 4097}) b->Arg(n);
}

}  // namespace

BENCHMARK(zufftInterleaved<double>)->Name("zufft/double")->Apply(powersOfTwo)->Apply(otherSizes);
BENCHMARK(fftwDouble)->Name("fftw/double")->Apply(powersOfTwo)->Apply(otherSizes);
BENCHMARK(zufftInterleaved<float>)->Name("zufft/float")->Apply(powersOfTwo)->Apply(otherSizes);
BENCHMARK(fftwSingle)->Name("fftw/float")->Apply(powersOfTwo)->Apply(otherSizes);
BENCHMARK(kissSingle)->Name("kiss/float")->Apply(powersOfTwo)->Apply(otherSizes);
// The console's case: float, 128 points, split in and out.
BENCHMARK(zufftSplit<float>)->Name("zufft/float-split")->Arg(128);
BENCHMARK(fftwSplitSingle)->Name("fftw/float-split")->Arg(128);
BENCHMARK(kissSplitSingle)->Name("kiss/float-split")->Arg(128);

}  // namespace orven::bench

BENCHMARK_MAIN();
