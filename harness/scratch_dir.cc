/*
 * Gives each test a uniquely named directory, made by mkdtemp in a parent or the current directory
 * and deleted with all its contents when the ScratchDir goes away. Small helpers beside it write,
 * read and check for files.
 */
#include "scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

ScratchDir::ScratchDir(const std::string& parent) {
  std::string pattern =
      (parent.empty() ? std::filesystem::current_path().string() : parent) + "/scratch-XXXXXX";
  // mkdtemp fills in the X's in place, so the pattern must be a mutable string. Failure aborts.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
  // Nothing is reported: a file that cannot be opened is simply left unwritten.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool write_program(const std::string& folder, const std::string& name, const std::string& text,
                   mode_t mode) {
  // A failed mkdir, as when the folder already exists, is ignored; only chmod's result is
  // returned.
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name;
  write_file(path, text);
  return chmod(path.c_str(), mode) == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& path) {
  struct stat st {};
  // Uses lstat, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}
