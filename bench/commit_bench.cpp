// What making F10 durable costs: storing an edited record (its fields and
// comment page) and a new record (with the index re-sorted), each as one
// commit, with the syncs and with the syncs skipped. The difference is the
// cost of the syncs. The scratch directory is made in the current
// directory, so run the benchmark on the file system the data lives on:
//   cd /path/on/that/disk && build/filora_bench --benchmark_filter=Store
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/workspace.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "store/key_order.h"
#include "store/record_store.h"

namespace {

namespace fs = std::filesystem;
using filora::ws;

constexpr int kRecords = 400;

// Slot 0 with 400 records of three fields, in a scratch directory.
struct People {
  People() {
    std::string templ = (fs::current_path() / "filora-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    dir = templ;
    previous = fs::current_path();
    fs::current_path(dir);
    platform::attachBackend(&backend);
    platform::resetConsole();
    filora::resetWorkspace();
    filora::Workspace& w = ws();
    w.db[0].fieldCount = 3;
    w.db[0].fieldDefs[0].setName(" People    ");
    const int widths[] = {20, 12, 40};
    for (int i = 1; i <= 3; ++i) {
      w.db[0].fieldDefs[i].setName("Field" + std::to_string(i));
      w.db[0].fieldDefs[i].width = static_cast<uint16_t>(widths[i - 1]);
    }
    w.db[0].recordLength = filora::computeRecordLength(0);
    std::ofstream data("file1.dat", std::ios::binary);
    for (int r = 1; r <= kRecords; ++r) {
      std::string record(w.db[0].recordLength, '\0');
      const std::string key = "name" + std::to_string(r);
      record[0] = static_cast<char>(key.size());
      key.copy(record.data() + 1, key.size());
      data << record;
      w.db[0].recordIndex[r] = static_cast<uint16_t>(r);
    }
    std::ofstream("file1.def", std::ios::binary)
        .write(reinterpret_cast<const char*>(w.db[0].fieldDefs.data()),
               4 * sizeof(filora::FieldDef));
    std::ofstream("comment1.dat", std::ios::binary);
    std::ofstream("file1.idx", std::ios::binary);
    w.db[0].recordCount = kRecords;
  }
  ~People() {
    platform::skipSyncs(false);
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  std::string dir;
  fs::path previous;
  platform::HeadlessBackend backend;
};

// F10 on an edited record whose key stays: fields and comment page.
void StoreEditedRecord(benchmark::State& state) {
  People db;
  platform::skipSyncs(state.range(0) == 0);
  int n = 0;
  for (auto _ : state) {
    ws().db[0].fieldValues[2] = "city " + std::to_string(++n);
    int pos = 1 + n % kRecords;
    filora::saveRecord(0, 1, pos);
  }
  state.SetLabel(state.range(0) ? "synced" : "syncs skipped");
}
BENCHMARK(StoreEditedRecord)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// F10 on a new record: fields, comment page and the re-sorted index in one
// commit; the record is deleted again outside the timing.
void StoreNewRecord(benchmark::State& state) {
  People db;
  platform::skipSyncs(state.range(0) == 0);
  for (auto _ : state) {
    filora::Workspace& w = ws();
    w.db[0].fieldValues[1] = "aaron";
    int pos = w.db[0].recordCount;
    filora::store::ChangeSet changes(filora::store::journalFileName(0));
    filora::saveRecord(0, 0, pos, changes);
    uint8_t changed = 0;
    filora::sortIndexByKey(0, changed, changes);
    filora::commitOrExit(0, changes);
    state.PauseTiming();
    w.db[0].recordCount = kRecords;
    for (int r = 1; r <= kRecords; ++r) w.db[0].recordIndex[r] = static_cast<uint16_t>(r);
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) ? "synced" : "syncs skipped");
}
BENCHMARK(StoreNewRecord)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
