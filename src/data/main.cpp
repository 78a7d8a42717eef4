// filora-data: the records of Filora's databases out as csv, tsv or JSON
// lines, records in from csv or tsv, and a check of the files. It needs no
// terminal and draws nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return filora::data::runFiloraData(args, stdin, stdout, stderr);
}
