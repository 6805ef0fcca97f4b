#include "notice/linux/desktop/needed_library.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace {

// More program headers or dynamic entries than any real program has; past
// these the file is not read on.
constexpr std::size_t kMostProgramHeaders = 64;
constexpr std::size_t kMostDynamicEntries = 512;

// The longest library name compared, with its terminating null character.
constexpr std::size_t kLongestName = 64;

// The types of one ELF class, 32 or 64 bits.
template <typename Header, typename ProgramHeader, typename Dynamic>
struct ElfClass {
  using Ehdr = Header;
  using Phdr = ProgramHeader;
  using Dyn = Dynamic;
};
using Elf32 = ElfClass<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>;
using Elf64 = ElfClass<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>;

// Reads exactly `size` bytes at `offset`; false on a short read or an error.
bool read_at(int fd, void* out, std::size_t size, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
    return false;
  }
  const ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
  return got >= 0 && static_cast<std::size_t>(got) == size;
}

// The file offset of the virtual `address`, through the loadable segment
// whose file image holds it; 0 (never a string table's place) when none does.
template <typename Phdr>
std::uint64_t file_offset_of(std::uint64_t address, std::span<const Phdr> segments) {
  const auto holder = std::find_if(segments.begin(), segments.end(), [address](const Phdr& s) {
    return s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz;
  });
  return holder == segments.end() ? 0 : holder->p_offset + (address - holder->p_vaddr);
}

// Whether the null-terminated string at `offset` is `name`.
bool string_at_is(int fd, std::uint64_t offset, std::string_view name) {
  std::array<char, kLongestName> bytes{};
  return name.size() < bytes.size() && read_at(fd, bytes.data(), name.size() + 1, offset) &&
         std::string_view(bytes.data(), name.size()) == name && bytes[name.size()] == '\0';
}

// Reads up to `room`'s worth of the file's records at `offset`, `count` of
// them at most; those read, or none on a short read.
template <typename Record, std::size_t N>
std::span<const Record> read_records(int fd, std::array<Record, N>& room, std::uint64_t count,
                                     std::uint64_t offset) {
  const std::size_t taken = std::min<std::uint64_t>(count, N);
  if (!read_at(fd, room.data(), taken * sizeof(Record), offset)) {
    return {};
  }
  return {room.data(), taken};
}

template <typename Class>
bool needs_library(int fd, std::string_view library) {
  using Phdr = typename Class::Phdr;
  using Dyn = typename Class::Dyn;
  typename Class::Ehdr header{};
  if (!read_at(fd, &header, sizeof header, 0) || header.e_phentsize != sizeof(Phdr)) {
    return false;
  }
  std::array<Phdr, kMostProgramHeaders> segment_room{};
  const std::span<const Phdr> segments =
      read_records(fd, segment_room, header.e_phnum, header.e_phoff);
  const auto dynamic = std::find_if(segments.begin(), segments.end(), [](const Phdr& segment) {
    return segment.p_type == PT_DYNAMIC;
  });
  if (dynamic == segments.end()) {
    return false;  // statically linked, or unreadable
  }
  std::array<Dyn, kMostDynamicEntries> entry_room{};
  const std::span<const Dyn> entries =
      read_records(fd, entry_room, dynamic->p_filesz / sizeof(Dyn), dynamic->p_offset);
  const auto table = std::find_if(entries.begin(), entries.end(),
                                  [](const Dyn& entry) { return entry.d_tag == DT_STRTAB; });
  const std::uint64_t strings =
      table == entries.end() ? 0 : file_offset_of(table->d_un.d_ptr, segments);
  return strings != 0 && std::any_of(entries.begin(), entries.end(), [&](const Dyn& entry) {
           return entry.d_tag == DT_NEEDED && string_at_is(fd, strings + entry.d_un.d_val, library);
         });
}

// The ELF class of the file, when it is an ELF file in this machine's byte order.
int elf_class(int fd) {
  std::array<unsigned char, EI_NIDENT> ident{};
  constexpr unsigned char kOurByteOrder =
      std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (!read_at(fd, ident.data(), ident.size(), 0) ||
      std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != kOurByteOrder) {
    return ELFCLASSNONE;
  }
  return ident[EI_CLASS];
}

}  // namespace

bool program_needs_library(const char* path, std::string_view library) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  bool needs = false;
  switch (elf_class(fd)) {
    case ELFCLASS32:
      needs = needs_library<Elf32>(fd, library);
      break;
    case ELFCLASS64:
      needs = needs_library<Elf64>(fd, library);
      break;
    default:
      break;
  }
  close(fd);
  return needs;
}
