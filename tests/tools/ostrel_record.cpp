// ostrel-record KIND: reads JSON from standard input as record KIND and prints, on one line, the
// record's compact written form or the reading error's display text (exit status 0 either way).
// Exit status 2: no KIND given or no record of that name (the known names go to standard error).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/tools/all_records.h"

int main(int argc, char** argv) {
  ostrel::testing::RecordRegistry registry;
  ostrel::tools::register_all_records(registry);
  if (argc != 2) {
    std::cerr << "usage: ostrel-record KIND < input.json\n";
    return 2;
  }
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  auto out = registry.run(argv[1], input);
  if (!out) {
    std::cerr << "unknown record kind: " << argv[1] << "\nknown kinds:";
    for (const auto& name : registry.names()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  std::cout << *out << '\n';
  return 0;
}
