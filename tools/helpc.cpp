// helpc SOURCE.txt OUTPUT.hlp: compiles a readable help source into a help file at build time.
// The source format is described in help_compiler.h. A source that breaks a rule writes nothing.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "help_compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: helpc SOURCE.txt OUTPUT.hlp\n";
    return 2;
  }
  const std::string sourcePath = argv[1];
  const std::string outputPath = argv[2];

  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) {
    std::cerr << "helpc: cannot open " << sourcePath << "\n";
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    std::cerr << "helpc: cannot read " << sourcePath << "\n";
    return 1;
  }

  std::string errors;
  const auto help = helpc::compileHelp(source, sourcePath, errors);
  if (!help) {
    std::cerr << errors << "helpc: " << outputPath << " not written\n";
    return 1;
  }
  std::string error;
  if (!helpc::writeFileReplacing(outputPath, *help, error)) {
    std::cerr << "helpc: " << error << "\n";
    return 1;
  }
  return 0;
}
