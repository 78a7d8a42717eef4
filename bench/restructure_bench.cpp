// How a layout change over 1000 records of a large layout compares with a
// plain copy of the data file. Run: build/bench/filora_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "define/restructure.h"
#include "model/workspace.h"
#include "platform/console.h"
#include "platform/headless_backend.h"

namespace {

namespace fs = std::filesystem;
using filora::ws;

// Twenty-three fields of 80 characters make the large layout; the record length itself comes from
// computeRecordLength.
constexpr int kFields = 23;
constexpr int kWidth = 80;
constexpr int kRecords = 1000;

// A scratch directory holding slot 0 with 1000 records of 23 fields.
struct Database {
  // Enters the scratch directory before anything is written, since reset() and the pass use file
  // names relative to the current directory; the headless backend is attached before console and
  // workspace are reset.
  Database() {
    std::string templ = (fs::temp_directory_path() / "filora-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    dir = templ;
    fs::current_path(dir);
    platform::attachBackend(&backend);
    platform::resetConsole();
    filora::resetWorkspace();
    reset();
  }
  // Leaves the directory before removing it, so the process does not stay in a deleted directory.
  ~Database() {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
  }
  // Back to the layout the benchmark starts from.
  void reset() {
    filora::Workspace& w = ws();
    w.db[0].fieldCount = kFields;
    w.db[0].fieldDefs[0].setName(" Bench     ");
    for (int i = 1; i <= kFields; ++i) {
      // Clearing each definition first drops whatever the previous pass left in it, such as the
      // lengthened width.
      w.db[0].fieldDefs[i] = {};
      w.db[0].fieldDefs[i].setName("Field" + std::to_string(i));
      w.db[0].fieldDefs[i].width = kWidth;
    }
    w.db[0].recordLength = filora::computeRecordLength(0);
    w.db[0].recordCount = kRecords;
    for (int r = 1; r <= kRecords; ++r) w.db[0].recordIndex[r] = static_cast<uint16_t>(r);
    std::ofstream data("file1.dat", std::ios::binary | std::ios::trunc);
    const std::string record(w.db[0].recordLength, 'x');
    // Each record is recordLength bytes of 'x'; the layout change and the plain copy read the same
    // file.
    for (int r = 0; r < kRecords; ++r) data << record;
    std::ofstream def("file1.def", std::ios::binary | std::ios::trunc);
    def.write(reinterpret_cast<const char*>(w.db[0].fieldDefs.data()),
              static_cast<std::streamsize>((kFields + 1) * sizeof(filora::FieldDef)));
  }
  std::string dir;
  platform::HeadlessBackend backend;
};

void LengthenOneField(benchmark::State& state) {
  Database db;
  for (auto _ : state) {
    bool ok = false;
    // Asks for field 12 at one character more than now; a refused pass marks the run as an error.
    filora::lengthenFieldInData(0, 12, kWidth + 1, ok);
    if (!ok) state.SkipWithError("pass refused");
    state.PauseTiming();
    // The pass changes layout and files, so each timed pass starts from a rebuilt copy, and the
    // rebuild stays out of the timing.
    db.reset();
    state.ResumeTiming();
  }
  // Uses the starting record length, read after reset(), times 1000 records per pass; the copy
  // benchmark uses the same formula so their throughputs compare.
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * ws().db[0].recordLength);
}
BENCHMARK(LengthenOneField)->Unit(benchmark::kMillisecond);

void PlainCopyOfTheDataFile(benchmark::State& state) {
  Database db;
  for (auto _ : state) {
    // copy.dat exists after the first pass, so the copy must overwrite it.
    fs::copy_file("file1.dat", "copy.dat", fs::copy_options::overwrite_existing);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * ws().db[0].recordLength);
}
BENCHMARK(PlainCopyOfTheDataFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
