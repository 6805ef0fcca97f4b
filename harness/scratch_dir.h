#ifndef KESTRABIN_HARNESS_SCRATCH_DIR_H_
#define KESTRABIN_HARNESS_SCRATCH_DIR_H_

#include <sys/types.h>

#include <string>

// A fresh directory under the build tree for one test, removed afterwards.
class ScratchDir {
 public:
  // A fresh directory in `parent` (the current directory by default).
  explicit ScratchDir(const std::string& parent = {});
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  [[nodiscard]] const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
// Writes `text` as the file `name` in `folder`, which it makes if need be,
// with `mode`: a stand-in program, by default executable. False when the file
// could not be given its mode.
bool write_program(const std::string& folder, const std::string& name, const std::string& text,
                   mode_t mode = 0755);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

#endif  // KESTRABIN_HARNESS_SCRATCH_DIR_H_
