// SPDX-License-Identifier: MIT
// How often the in-place fallback of SaveData tears a file: a writer that may change the file
// but not add one beside it (nobody, in a folder of root's) saves two documents in turn and
// is killed with SIGKILL at a random moment; then the file is looked at. A second run has two
// such writers at once and a reader that reads the file whole over and over.
//
// bench_xmlprops_torn [trials]   (as root, else it says so and does nothing; 200 trials)

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

// What SaveData writes for the loader.
std::string Saved(const corvalen::XMLPropertyLoader& loader) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlpropertyloader_root>";
  text.append(loader.XML());
  text.append("</xmlpropertyloader_root>\n");
  return text;
}

corvalen::XMLPropertyLoader Document(char fill, std::size_t values) {
  corvalen::XMLPropertyLoader loader;
  const std::string value(1000, fill);
  for (std::size_t i = 0; i < values; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'p');
    loader.Prop(name, value);
  }
  return loader;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A child that saves the two documents in turn until it is killed: as nobody, in place; as
// root, who may add a file to the folder, through the atomic replace.
pid_t StartWriter(const std::string& path, corvalen::XMLPropertyLoader& a,
                  corvalen::XMLPropertyLoader& b, bool inPlace = true) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (inPlace && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
    for (;;) {
      a.SaveData(path);
      b.SaveData(path);
    }
  }
  return child;
}

}  // namespace

int main(int argc, char** argv) {
  if (::geteuid() != 0) {
    std::printf("skipped: needs root (the writer runs as nobody in a folder of root's)\n");
    return 0;
  }
  int trials = 200;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') trials = std::atoi(argv[i]);  // Google Benchmark's flags are not ours
  }
  std::string pattern = (fs::temp_directory_path() / "bench-torn-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  ::chmod(dir.c_str(), 0755);
  const std::string path = (dir / "doc.xml").string();
  // Two documents of different sizes, 200 kB and 100 kB.
  corvalen::XMLPropertyLoader a = Document('a', 200);
  corvalen::XMLPropertyLoader b = Document('b', 100);
  const std::string textA = Saved(a);
  const std::string textB = Saved(b);

  std::mt19937 random(12345);
  for (const bool inPlace : {true, false}) {
    int whole = 0, torn = 0, tornLoads = 0;
    for (int trial = 0; trial < trials; ++trial) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << textA;
      ::chown(path.c_str(), kNobody, kNobody);
      const pid_t writer = StartWriter(path, a, b, inPlace);
      std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 20000));
      ::kill(writer, SIGKILL);
      ::waitpid(writer, nullptr, 0);
      const std::string now = ReadWhole(path);
      if (now == textA || now == textB) {
        ++whole;
        continue;
      }
      ++torn;
      corvalen::XMLPropertyLoader check;
      try {
        if (check.LoadData(path)) ++tornLoads;
      } catch (const corvalen::Error&) {
      }
    }
    std::printf("killed %s saves: %d trials, %d whole, %d torn (%d of them load)\n",
                inPlace ? "in-place" : "atomic", trials, whole, torn, tornLoads);
  }

  // Two writers at once and a reader.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << textA;
  ::chown(path.c_str(), kNobody, kNobody);
  const pid_t first = StartWriter(path, a, b);
  const pid_t second = StartWriter(path, b, a);
  int reads = 0, tornReads = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    const std::string now = ReadWhole(path);
    ++reads;
    if (now != textA && now != textB) ++tornReads;
  }
  ::kill(first, SIGKILL);
  ::kill(second, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ::waitpid(second, nullptr, 0);
  std::printf("two in-place writers and a reader for 5 s: %d reads, %d torn\n", reads, tornReads);
  fs::remove_all(dir);
  return 0;
}
