// What the fuzz targets share: a scratch directory that is the current
// directory for the whole run, a headless console whose keys come from a
// script, a small valid database to put beside the fuzzed file, and a way to
// run the program, or a part of it, until it ends or wants a key the script
// does not have.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace filora::fuzz {

// The fuzzer's input as bytes.
inline std::string_view bytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

void writeFile(const std::string& name, std::string_view bytes);

// Slot 0 "People" with fields Name (20) and City (10), three records with
// comment pages, an index of 1..3, and an empty colour file: every file the
// program opens, in good order. Slots 1..3 are empty.
void writeGoodDatabase();
std::string goodDefinition();
std::string goodRecords();

// Runs f on a fresh console with these keys scripted; an end of the program
// and a key asked for after the script are both normal ends of an input.
void runWithKeys(std::initializer_list<platform::Key> keys, const std::function<void()>& f);

// The whole program: opening menu, File 1, All, the first record on the
// entry form, its comment pages (both screens) and back.
void runRecordJourney();
// The same over the good database with one of its files replaced.
void runRecordJourneyWith(const std::string& name, std::string_view bytes);

namespace keys {
inline constexpr platform::Key Enter{13, 0}, Esc{27, 0}, PgUp{0, 73}, PgDn{0, 81}, F1{0, 59};
}

}  // namespace filora::fuzz
