/*
 * Turns the benchmark's command line into Options. Every flag except --quick takes the next
 * argument as its value: paths are copied as given, while the section and the round count must be
 * whole numbers in range. --quick is applied only after every argument is read, so its smaller
 * counts override any --rounds, whatever the order of the arguments.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// A count from 1 to `most`, or 0 when `text` is not one.
int parse_count(const char* text, long most) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Accepts only whole decimal text with nothing after it, from 1 to most: "12" gives 12, while
  // "12x", "", "0" and "-3" give 0, and so does 6 when most is 5.
  return end != text && *end == '\0' && value > 0 && value <= most ? static_cast<int>(value) : 0;
}

// Few runs of each contender: enough to see each one run and patch.
void make_quick(Options& options) {
  options.rounds = 8;
  options.script_every = 2;
  options.size_rounds = 4;
  options.notice_rounds = 2;
  options.script_big_bytes = 1LL << 20;
}

bool read_argument(const std::string& arg, const char* value, Options& options) {
  const std::map<std::string, std::string*> paths{
      {"--kestrabin", &options.kestrabin},
      {"--floor", &options.floor},
      {"--script", &options.script},
      {"--exe", &options.exe},
      {"--scratch", &options.scratch},
      {"--python", &options.python},
      {"--debian13-root", &options.debian13_root},
  };
  // Any path flag fills its string and succeeds, even when the value is empty.
  if (const auto path = paths.find(arg); path != paths.end()) {
    *path->second = value;
    return true;
  }
  if (arg == "--section") {
    // A section outside 1 to kSections leaves 0, which here means failure, not "all sections".
    options.section = parse_count(value, kSections);
    return options.section > 0;
  }
  if (arg == "--rounds") {
    options.rounds = parse_count(value, 999999);
    return options.rounds > 0;
  }
  return false;
}

}  // namespace

bool parse_options(int argc, char** argv, Options& options) {
  bool quick = false;
  // A flag that takes a value but comes last, with nothing after it, fails like an unknown flag;
  // on success, i also steps over the value just used.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quick") {
      quick = true;
    } else if (i + 1 >= argc || !read_argument(arg, argv[i + 1], options)) {
      std::fprintf(stderr, "bench: cannot use argument %s\n", arg.c_str());
      return false;
    } else {
      ++i;
    }
  }
  if (quick) {
    options.quick = true;
    make_quick(options);
  }
  // Only these four paths are required; the others keep their defaults or stay empty.
  return !options.kestrabin.empty() && !options.floor.empty() && !options.script.empty() &&
         !options.scratch.empty();
}

void print_usage() {
  std::fprintf(stderr,
               "usage: kbench --kestrabin PATH --floor PATH --script PATH --scratch DIR "
               "[--exe PATH] [--python PATH] [--debian13-root DIR] [--rounds N] [--section 1-5] "
               "[--quick]\n");
}
