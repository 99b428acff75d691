// make_npc_text COUNT FILE
// Writes an npc.txt of COUNT NPCs for the benchmark, about 1750 bytes each (100,000 NPCs make
// about 175 MB): every NPC has three Huh lines and five keywords of four answer lines, all within
// their field's length, with CR LF line ends and a comment line now and then, and "EOF" last.
// The same COUNT always gives the same bytes.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const words[] = {"iron",  "north", "river", "bread",  "lantern", "harvest", "stone",
                             "old",   "road",  "coin",  "market", "winter",  "smith",   "tower",
                             "quiet", "rain",  "field", "wolf",   "ember",   "salt"};
constexpr unsigned wordCount = sizeof words / sizeof words[0];

// A line of exactly length characters made of words picked by seed.
std::string lineOf(unsigned length, unsigned seed) {
  std::string line;
  unsigned state = seed * 2654435761u + 12345u;
  while (line.size() < length) {
    state = state * 1103515245u + 12345u;
    if (!line.empty()) line += ' ';
    line += words[(state >> 16) % wordCount];
  }
  line.resize(length);
  if (line.back() == ' ') line.back() = '.';
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_npc_text COUNT FILE\n");
    return 64;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr || count < 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::string text;
  text.reserve(1 << 20);
  auto line = [&text](const std::string& s) {
    text += s;
    text += "\r\n";
  };
  line("Villagers of the benchmark");
  for (long npc = 1; npc <= count; ++npc) {
    const unsigned seed = static_cast<unsigned>(npc) * 97u;
    if (npc % 100 == 1) line("; the next hundred villagers");
    char name[32];
    std::snprintf(name, sizeof name, "#@Villager %06ld", npc % 1000000);
    line(name);
    line("3");
    for (unsigned h = 0; h < 3; ++h) line(lineOf(56, seed + h));
    line("5");
    for (unsigned k = 0; k < 5; ++k) {
      line(lineOf(9, seed + 10 + k));
      line("4");
      for (unsigned i = 0; i < 4; ++i) line(lineOf(72, seed + 20 + k * 5 + i));
    }
    if (text.size() > (1u << 20) - 4096) {
      std::fwrite(text.data(), 1, text.size(), out);
      text.clear();
    }
  }
  line("EOF");
  std::fwrite(text.data(), 1, text.size(), out);
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
