// Time to answer page requests from the compiled-in table: one hash, one key comparison and a
// full Brotli decompression per request, as the web view's scheme handler does it.

#include "lib/page_assets.hpp"
#include "runtime/assets.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::string_view origin = "apphost://localhost";

std::vector<runtime::PageRequest> requests_for_every_file(const runtime::AssetTable& table) {
    std::vector<runtime::PageRequest> requests;
    for (const runtime::AssetEntry& entry : table.entries()) {
        requests.push_back({std::string(origin) + std::string(entry.key), "GET", {}, {}});
    }
    return requests;
}

// Every packed file once per iteration.
void serve_every_file(benchmark::State& state) {
    const runtime::AssetTable table = app_lib::page_asset_table();
    const auto requests = requests_for_every_file(table);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const runtime::PageRequest& request : requests) {
            const runtime::PageResponse response =
                runtime::serve_page_request(table, origin, request);
            bytes += static_cast<std::int64_t>(response.body.size());
            benchmark::DoNotOptimize(response.body.data());
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["files"] = static_cast<double>(requests.size());
}
BENCHMARK(serve_every_file)->Unit(benchmark::kMicrosecond);

// One file per benchmark, so the largest (the script bundle) shows on its own.
void serve_one_file(benchmark::State& state, runtime::PageRequest request) {
    const runtime::AssetTable table = app_lib::page_asset_table();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const runtime::PageResponse response = runtime::serve_page_request(table, origin, request);
        bytes += static_cast<std::int64_t>(response.body.size());
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

int main(int argc, char** argv) {
    for (const runtime::PageRequest& request :
         requests_for_every_file(app_lib::page_asset_table())) {
        benchmark::RegisterBenchmark(
            ("serve_one_file:" + request.url.substr(origin.size())).c_str(), serve_one_file,
            request)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
