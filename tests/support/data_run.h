// Runs filora-data in-process (or as the real program) in the current
// directory with an input, and hands back its exit code, its standard
// output and its standard error.
//
//   const DataRun r = runData({"import", "1"}, "Name,City\r\nSmith,Oslo\r\n");
//   EXPECT_EQ(r.code, 0);
//   EXPECT_EQ(r.err, "imported 1 records\n");
#pragma once

#include <map>
#include <string>
#include <vector>

namespace filora::test {

struct DataRun {
  int code = -1;
  std::string out;
  std::string err;
};

DataRun runData(const std::vector<std::string>& args, const std::string& input = {});
// The built program, started through the shell with these arguments
// (quoted for it here) in the current directory.
DataRun runDataBinary(const std::vector<std::string>& args, const std::string& input = {});

// Every entry of the current directory: the bytes of each regular file.
std::map<std::string, std::string> directoryFiles();

}  // namespace filora::test
