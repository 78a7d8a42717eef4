// What users wait for, on the largest databases (bench_data.h), each figure
// beside a floor measured in the same run: the least that plain system calls
// need for the same bytes. Every benchmark "X" has its floor "X (floor)";
// scripts/bench.sh turns the pairs into the table of the README.
//
// The scratch directory is made in the current directory, so run it on the
// disk the data lives on:  cd /path/on/that/disk && build/filora_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_data.h"
#include "define/restructure.h"
#include "docprint/docprint.h"
#include "list/record_list.h"
#include "list/sort_by_field.h"
#include "model/workspace.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "print/field_choice.h"
#include "print/list_only.h"
#include "print/record_layout.h"
#include "print/tabular_report.h"
#include "search/record_search.h"
#include "search/search_fields.h"
#include "shell/startup.h"
#include "store/key_order.h"
#include "store/record_store.h"
#include "store/store_file.h"

namespace {

namespace fs = std::filesystem;
using filora::ws;

// Syncs that succeed without reaching the disk, to show what they cost.
struct NoSyncs : platform::FileSystem {
  // Reports success without ever calling fsync, so a store measures everything but the sync.
  int sync(int, const std::string&) override { return 0; }
  int syncDirectory() override { return 0; }
};

// A null pointer is what the benchmarks pass to end the skipping, both after each store loop and
// in the Scratch destructor.
void skipSyncs(bool skip) {
  // Static, so the pointer handed to useFileSystem stays valid for the rest of the process.
  static NoSyncs noSyncs;
  platform::useFileSystem(skip ? &noSyncs : nullptr);
}

// ---- The scratch directory with the four largest databases ----

struct Scratch {
  // The order matters: the directory is made, then entered, so every relative name below (the
  // databases, the manual, the later file1.dat reads) lands in it; the console and workspace are
  // reset and startUp runs last, so ws() holds loaded databases before any benchmark body reads
  // it.
  Scratch() {
    // mkdtemp replaces the XXXXXX in place, which needs the writable buffer data() gives.
    std::string templ = (fs::current_path() / "filora-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    dir = templ;
    // Taken before the change of directory, so the destructor can go back to it.
    previous = fs::current_path();
    fs::current_path(dir);
    benchdata::writeLargestDatabases();
    fs::copy_file(FILORA_MANUAL, docprint::kManualFile);
    // The benchmarks queue their keys (Esc, 'y') on this backend; its address is kept, so the
    // Scratch must not move, which the static in scratch() ensures.
    platform::attachBackend(&backend);
    platform::resetConsole();
    filora::resetWorkspace();
    filora::startUp();
  }
  // Runs at process exit; syncs are turned back on and the directory is left before it is removed.
  ~Scratch() {
    skipSyncs(false);
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  std::string dir;
  fs::path previous;
  platform::HeadlessBackend backend;
};

// Built on the first call, which each benchmark body makes before its timed loop, so the set-up is
// never timed and a run filtered to one benchmark still gets it.
Scratch& scratch() {
  static Scratch s;
  return s;
}

// ---- Plain system calls for the floors ----

std::string readWhole(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  // The size comes from fstat and the bytes from one read of exactly that size; any other count
  // aborts, so the floor is one open, fstat, read and close.
  struct stat st {};
  ::fstat(fd, &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  if (::read(fd, bytes.data(), bytes.size()) != st.st_size) std::abort();
  ::close(fd);
  return bytes;
}

// pwrite at the offset changes those bytes in place; `sync` adds an fsync to match the synced or
// skipped store it stands beside.
void writeAt(const std::string& name, int64_t offset, const std::string& bytes, bool sync) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 ||
      ::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  if (sync) ::fsync(fd);
  ::close(fd);
}

// `cp`: the same bytes into a new file, by the kernel's copy.
void copyFile(const std::string& from, const std::string& to) {
  // overwrite_existing lets every iteration copy onto the same target name without failing.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Folded text of field `field` of every listed record, from one read of the
// data file.
std::vector<std::string> foldedFields(const std::string& data, filora::FileSlot slot, int field) {
  const filora::FieldSlice slice = filora::fieldSlice(slot, field);
  const size_t length = ws().db[slot].recordLength;
  std::vector<std::string> keys;
  // Positions 1..recordCount go through recordIndex, so keys come out in index order; record r
  // starts at (r - 1) * length, e.g. record 3 with length 1200 and a field at offset 21 gives
  // 2421.
  for (int p = 1; p <= ws().db[slot].recordCount; ++p) {
    const size_t at =
        (ws().db[slot].recordIndex[p] - 1u) * length + static_cast<size_t>(slice.offset);
    // The field's first byte is its length; no more than 50 bytes are taken, whatever it says.
    const size_t n = std::min<size_t>(static_cast<uint8_t>(data[at]), 50);
    std::string key = data.substr(at + 1, n);
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    keys.push_back(std::move(key));
  }
  return keys;
}

// Case-folded occurrences of `word` in the bytes: grep -ic without the lines.
int countFolded(std::string bytes, const std::string& word) {
  // Only A-Z are folded, by adding 32; `word` must already be lower case, as "berg" is.
  for (char& c : bytes) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  const std::boyer_moore_horspool_searcher search(word.begin(), word.end());
  int n = 0;
  for (auto it = bytes.begin();;) {
    it = std::search(it, bytes.end(), search);
    if (it == bytes.end()) return n;
    ++n;
    // Stepping one byte past each match counts overlapping ones: "aa" in "aaa" counts 2.
    ++it;
  }
}

// The display list becomes the slot's whole index, with its saved copy, so each use starts from
// all records in index order, whatever an earlier sort or search left.
void listWholeIndex(filora::FileSlot slot) {
  ws().currentSlot = slot;
  ws().displayList = ws().db[slot].recordIndex;
  ws().displayCount = ws().db[slot].recordCount;
  ws().savedDisplayList = ws().displayList;
}

using Body = std::function<void(benchmark::State&)>;

// The op and its floor are registered as a pair, the floor's name being the op's with " (floor)"
// added; both report in milliseconds.
void add(const std::string& name, Body op, Body floor, const char* floorLabel) {
  benchmark::RegisterBenchmark(name.c_str(), op)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((name + " (floor)").c_str(), [floor,
                                                             floorLabel](benchmark::State& s) {
    floor(s);
    s.SetLabel(floorLabel);
  })->Unit(benchmark::kMillisecond);
}

// ---- The figures ----

void startUpAndList() {
  add(
      "start-up",
      [](benchmark::State& s) {
        // Called before the loop, so the first call's set-up stays out of the figure.
        scratch();
        for (auto _ : s) filora::startUp();
      },
      [](benchmark::State& s) {
        scratch();
        for (auto _ : s) {
          // Files are numbered 1 to 4 while slots count from 0: slot 0 is file1.
          for (int d = 1; d <= 4; ++d) {
            const std::string n = std::to_string(d);
            benchmark::DoNotOptimize(readWhole("file" + n + ".def"));
            benchmark::DoNotOptimize(readWhole("file" + n + ".idx"));
            // The data and comment files are only sized, not read.
            benchmark::DoNotOptimize(fs::file_size("file" + n + ".dat"));
            benchmark::DoNotOptimize(fs::file_size("comment" + n + ".dat"));
          }
          // The same file the colour-file fuzz target fills with colour settings.
          benchmark::DoNotOptimize(readWhole("file10.dat"));
        }
      },
      "read the definitions and indexes whole, size the data and comment files");

  add(
      "open the record list (1000 records)",
      [](benchmark::State& s) {
        Scratch& box = scratch();
        for (auto _ : s) {
          // Reset each iteration, so every open lists the whole index.
          listWholeIndex(0);
          // Queued every iteration, so the list, which reads its keys from the headless backend,
          // finds an Esc to leave on.
          box.backend.pushKey({27, 0});
          uint8_t changed = 0;
          filora::FileSlot slot = 0;
          filora::openRecordList(15, 25, 4, changed, slot, "[ All ]", 1);
        }
      },
      [](benchmark::State& s) {
        scratch();
        for (auto _ : s) {
          // The page's 20 names, one read each.
          filora::store::ScopedRecordFile data(filora::dataFileName(0), 1);
          platform::openForReading(data.file);
          // The first page, positions 1..kListPageLines in index order, each with a read of field
          // 1.
          for (int p = 1; p <= filora::kListPageLines; ++p)
            benchmark::DoNotOptimize(filora::readFieldPrefix(
                data.file, 0, ws().db[0].recordIndex[p], filora::fieldSlice(0, 1)));
          platform::closeFile(data.file);
        }
      },
      "read the 20 listed fields");

  add(
      "sort by field (1000 records, City)",
      [](benchmark::State& s) {
        scratch();
        for (auto _ : s) {
          // Reset each time, so every sort starts from index order, not from the last sort's
          // result.
          listWholeIndex(0);
          filora::sortDisplayListByField(0, 3);
        }
      },
      [](benchmark::State& s) {
        scratch();
        for (auto _ : s) {
          // The whole file is read, field 3 of each listed record folded, and the keys sorted
          // stably, as the sort does.
          std::vector<std::string> keys = foldedFields(readWhole("file1.dat"), 0, 3);
          std::stable_sort(keys.begin(), keys.end());
          benchmark::DoNotOptimize(keys);
        }
      },
      "read the data file, fold and sort the keys (sort -f)");
}

void searches() {
  // One floor serves all three searches; it reads the data file and counts folded "berg" once per
  // iteration.
  const Body grepFloor = [](benchmark::State& s) {
    scratch();
    for (auto _ : s) benchmark::DoNotOptimize(countFolded(readWhole("file1.dat"), "berg"));
  };
  const char* grepLabel = "read the data file, find the word (grep -ic)";
  add(
      "single-field search (Name contains berg)",
      [](benchmark::State& s) {
        scratch();
        for (auto _ : s) {
          // Each search starts from an empty result list.
          ws().displayCount = 0;
          filora::store::ScopedRecordFile data(filora::dataFileName(0), 1);
          platform::openForReading(data.file);
          filora::searchSingleField(data.file, 0, 1, "berg");
          platform::closeFile(data.file);
        }
      },
      grepFloor, grepLabel);
  add(
      "whole-record search (berg)",
      [](benchmark::State& s) {
        scratch();
        for (auto _ : s) {
          ws().displayCount = 0;
          filora::searchByExpression(0, "berg", false);
        }
      },
      grepFloor, grepLabel);
  add(
      "conditional search ((1 = berg) and (3 = oslo or bergen))",
      [](benchmark::State& s) {
        scratch();
        // The current slot is set before buildSearchFields, which runs once here, outside the
        // timing.
        ws().currentSlot = 0;
        filora::buildSearchFields();
        for (auto _ : s) {
          ws().displayCount = 0;
          filora::searchByExpression(0, "(1 = berg) and (3 = oslo or bergen)", true);
        }
      },
      grepFloor, grepLabel);
}

// F10 on record 500 of People: a field that is not the key (the record and
// its comment page), or the key (and the index, re-sorted), as one commit;
// with the syncs, and with them skipped to show what they cost.
void stores() {
  // Four benchmarks: key kept or changed, each with syncs and with them skipped.
  for (const bool keyChange : {false, true}) {
    for (const bool synced : {true, false}) {
      const std::string name = std::string(keyChange ? "store, key changed" : "store, key kept") +
                               (synced ? " (synced)" : " (syncs skipped)");
      add(
          name,
          [keyChange, synced](benchmark::State& s) {
            scratch();
            // Skipping is switched on for this body only and switched off after its loop, so the
            // other benchmarks keep their syncs.
            skipSyncs(!synced);
            int n = 0;
            // The record at position 500; a key change moves it in the index.
            filora::loadRecord(0, 500);
            const uint16_t record = ws().db[0].recordIndex[500];
            const std::string key = ws().db[0].fieldValues[1];
            for (auto _ : s) {
              ++n;
              int at = 1;
              // The record's position is found anew each time, since a key change moves it in the
              // index; the last match wins.
              for (int p = 1; p <= ws().db[0].recordCount; ++p)
                if (ws().db[0].recordIndex[p] == record) at = p;
              // A change set per iteration, committed at the end of it.
              filora::store::ChangeSet changes(filora::store::journalFileName(0));
              if (keyChange) {
                // Back and forth, so the index changes every time.
                ws().db[0].fieldValues[1] = n % 2 ? "Aaberg, Anna" : key;
                filora::saveRecord(0, 1, at, changes);
                uint8_t changed = 0;
                filora::sortIndexByKey(0, changed, changes);
              } else {
                // A new city each time, so every write carries different bytes.
                ws().db[0].fieldValues[3] = "City " + std::to_string(n);
                filora::saveRecord(0, 1, at, changes);
              }
              filora::commitOrExit(0, changes);
            }
            skipSyncs(false);
          },
          [keyChange, synced](benchmark::State& s) {
            scratch();
            // Only the sizes matter: one record and one comment page of filler.
            const std::string record(ws().db[0].recordLength, 'x');
            const std::string page(sizeof(filora::CommentPage), 'c');
            // Read once, outside the timing, and written whole on each key change.
            const std::string index = readWhole("file1.idx");
            for (auto _ : s) {
              if (keyChange) {
                std::vector<std::string> keys = foldedFields(readWhole("file1.dat"), 0, 1);
                std::stable_sort(keys.begin(), keys.end());
                benchmark::DoNotOptimize(keys);
              }
              // Offset 499 * recordLength, in 64 bits: with a length of 1200 that is 598800.
              writeAt("file1.dat", 499 * int64_t{ws().db[0].recordLength}, record, synced);
              writeAt("comment1.dat", 499 * int64_t{sizeof(filora::CommentPage)}, page, synced);
              if (keyChange) writeAt("file1.idx", 0, index, synced);
            }
          },
          keyChange ? (synced ? "read the data file, sort the keys, write record, page and index, "
                                "fsync each"
                              : "read the data file, sort the keys, write record, page and index")
                    : (synced ? "write record and page in place, fsync each"
                              : "write record and page in place"));
    }
  }
}

// The passes over the 1000 records of People (1.2 MB), staged but not
// committed: the pass alone, against a copy of the data file.
void layoutPasses() {
  struct Pass {
    const char* name;
    std::function<void(bool&, filora::store::ChangeSet&)> run;
  };
  const std::vector<Pass> passes = {
      {"layout pass: lengthen a field",
       [](bool& ok, filora::store::ChangeSet& c) {
         // Field 10 of slot 0, with 100 as the new width argument.
         filora::lengthenFieldInData(0, 10, 100, ok, &c);
       }},
      {"layout pass: shorten a field",
       [](bool& ok, filora::store::ChangeSet& c) {
         filora::shortenFieldInData(0, 10, 20, ok, &c);
       }},
      {"layout pass: insert a field",
       [](bool& ok, filora::store::ChangeSet& c) {
         // A copy of field 10's definition, renamed, inserted at position 10.
         filora::FieldDef def = ws().db[0].fieldDefs[10];
         def.setName("Inserted");
         filora::insertFieldInData(0, 10, def, ok, &c);
       }},
      {"layout pass: delete a field",
       [](bool& ok, filora::store::ChangeSet& c) {
         filora::deleteFieldsFromData(0, 10, 10, ok, &c);
       }},
  };
  for (const Pass& p : passes) {
    add(
        p.name,
        [p](benchmark::State& s) {
          scratch();
          for (auto _ : s) {
            bool ok = false;
            {
              filora::store::ChangeSet changes(filora::store::journalFileName(0));
              // The change set ends with this block, inside the timed loop, so dropping it is part
              // of the figure.
              p.run(ok, changes);
            }  // dropped: the temporary file goes, the data stays
            // A refused pass marks the benchmark as failed instead of timing nothing.
            if (!ok) s.SkipWithError("pass refused");
            // The record length is set again from the slot's definitions after each pass, so every
            // iteration starts from the same length.
            ws().db[0].recordLength = filora::computeRecordLength(0);
          }
        },
        [](benchmark::State& s) {
          scratch();
          for (auto _ : s) {
            // The floor for every pass: one copy of the data file, then its removal.
            copyFile("file1.dat", "copy.dat");
            std::remove("copy.dat");  // as the dropped pass removes its file
          }
        },
        "cp of the data file");
  }
}

// Each layout over the 1000 records of People, into LPT1; the floor copies
// the bytes the same print made.
void prints() {
  struct Layout {
    const char* name;
    std::function<void()> print;
    bool floorIsDataFile = false;  // a print of a few bytes a record
  };
  const auto wholeRecords = [] {
    const filora::print::FieldSelection all =
        filora::print::chooseFields(0, filora::print::Layout::WholeRecords);
    filora::print::printRecords(0, "[ All ]", all, filora::print::recordLines(0, all));
  };
  const auto selected = [](std::initializer_list<int> fields) {
    filora::print::FieldSelection s;
    // Fields are indexed as numbered, from 1.
    for (int f : fields) s.print[static_cast<size_t>(f)] = true;
    s.any = true;
    return s;
  };
  const std::vector<Layout> layouts = {
      {"print Whole Records", wholeRecords},
      {"print Selected Fields (5 of 20)",
       [selected] {
         const filora::print::FieldSelection s = selected({1, 2, 3, 7, 9});
         filora::print::printRecords(0, "[ All ]", s, filora::print::recordLines(0, s));
       }},
      {"print Tabular Report (Name)",
       [selected] { filora::print::printTabularReport(0, selected({1})); }, true},
      {"print List only", [] { filora::print::printListOnly(0, "[ All ]", 1); }, true},
  };
  for (const Layout& l : layouts) {
    // The layout's position names its output: out-0.prn to out-3.prn; l refers into the vector, so
    // the subtraction gives that position.
    const std::string output = std::string("out-") + std::to_string(&l - layouts.data()) + ".prn";
    // The bytes of one print, for the floor to copy.
    const auto printOnce = [l, output] {
      listWholeIndex(0);
      std::remove("LPT1");
      l.print();
      fs::rename("LPT1", output);
    };
    add(
        l.name,
        [l, printOnce, output](benchmark::State& s) {
          scratch();
          listWholeIndex(0);
          for (auto _ : s) {
            // The old output is removed outside the timing, so each timed print starts without it.
            s.PauseTiming();
            std::remove("LPT1");
            s.ResumeTiming();
            l.print();
          }
          // One more print after the loop keeps its bytes, reported as the "bytes" counter.
          printOnce();
          s.counters["bytes"] = static_cast<double>(fs::file_size(output));
        },
        [l, printOnce, output](benchmark::State& s) {
          scratch();
          // Printed here only if missing, so the floor also works when run alone by a filter.
          if (!fs::exists(output)) printOnce();
          const std::string from = l.floorIsDataFile ? "file1.dat" : output;
          for (auto _ : s) {
            s.PauseTiming();
            std::remove("copy.prn");
            s.ResumeTiming();
            copyFile(from, "copy.prn");
          }
        },
        l.floorIsDataFile ? "cp of the data file it reads" : "cp of the same printed bytes");
  }
  add(
      "docprint (the manual)",
      [](benchmark::State& s) {
        Scratch& box = scratch();
        for (auto _ : s) {
          s.PauseTiming();
          std::remove("LPT1");
          s.ResumeTiming();
          // A 'y' is queued each iteration for runDocprint to read.
          box.backend.pushKey({'y', 0});
          docprint::runDocprint();
        }
      },
      [](benchmark::State& s) {
        scratch();
        for (auto _ : s) {
          s.PauseTiming();
          std::remove("copy.prn");
          s.ResumeTiming();
          copyFile(docprint::kManualFile, "copy.prn");
        }
      },
      "cp of the manual");
}

}  // namespace

// Every benchmark is registered before Initialize, which then parses the command line;
// unrecognised arguments end the run with status 1.
int main(int argc, char** argv) {
  startUpAndList();
  searches();
  stores();
  layoutPasses();
  prints();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
