// Build step: lays a blank shop data file (records of zeros) beside the built updater, so that
// a fresh build can be run at once. A data file that is already there is left as it is: it may
// hold a shop the user has updated.
//
// Usage: shop_blank_data <file> <record size> <records>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: shop_blank_data <file> <record size> <records>\n", stderr);
    return 2;
  }
  const char* file = argv[1];
  const long recordSize = std::strtol(argv[2], nullptr, 10);
  const long records = std::strtol(argv[3], nullptr, 10);
  if (recordSize <= 0 || records <= 0) {
    std::fputs("shop_blank_data: record size and records must be positive\n", stderr);
    return 2;
  }
  // Any file there, even one that cannot be read, is left alone: only a missing one is laid.
  if (std::FILE* existing = std::fopen(file, "rb")) {
    std::fclose(existing);
    return 0;
  }
  if (errno != ENOENT) return 0;
  std::FILE* out = std::fopen(file, "wb");
  bool written = out != nullptr;
  const std::vector<char> zeros(static_cast<std::size_t>(recordSize), '\0');
  for (long i = 0; i < records && written; ++i) {
    written = std::fwrite(zeros.data(), 1, zeros.size(), out) == zeros.size();
  }
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "shop_blank_data: cannot write %s\n", file);
    if (out != nullptr) std::remove(file);  // only the file it made
    return 1;
  }
  return 0;
}
