// Test helper: writes its first argument, byte for byte, into the file named by its second.
// Started through the opener under test, it shows what the program really received.
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ofstream out(argv[2], std::ios::binary);
  out << argv[1];
  return out ? 0 : 1;
}
