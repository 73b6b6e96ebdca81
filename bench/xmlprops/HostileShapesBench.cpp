// SPDX-License-Identifier: MIT
// Hostile shapes of text: time and peak memory of XML and LoadData, beside libxml2's own
// parse of the same text and file. Each measurement runs in a forked child that returns freed
// memory to the system and resets its peak (/proc/self/clear_refs) first: the figure is the
// growth of its peak resident memory over what it held when the work began.
//
// bench_xmlprops_hostile [--loader] [shape...]   (all shapes without arguments; 90 s at most
// each; --loader measures the loader's two ways only, not libxml2's)

#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace {

struct Shape {
  const char* name;
  std::function<std::string()> make;
  // A file too large to hold as a text: only the file ways are measured, on a sparse file.
  std::uintmax_t sparseBytes = 0;
};

std::string Attributes(int count) {
  std::string text = "<a";
  for (int i = 0; i < count; ++i)
    text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return text + "/>";
}

std::string Siblings(int count) {
  std::string text = "<r>";
  text.reserve(static_cast<std::size_t>(count) * 8 + 8);
  for (int i = 0; i < count; ++i) text += "<a>1</a>";
  return text + "</r>";
}

std::string TextNode(std::size_t bytes) { return "<a>" + std::string(bytes, 'x') + "</a>"; }

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string DefaultedAttributes(int count) {
  std::string list = "<!ATTLIST a";
  for (int i = 0; i < count; ++i) list += " d" + std::to_string(i) + " CDATA 'v'";
  return list + ">";
}

// text converted from UTF-8 by the C library.
std::string Encoded(const std::string& text, const char* encoding) {
  iconv_t cd = ::iconv_open(encoding, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  (void)::iconv(cd, &in, &inLeft, &to, &outLeft);
  ::iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"attributes_10000", [] { return Attributes(10'000); }},
      {"attributes_50000", [] { return Attributes(50'000); }},
      {"attributes_100000", [] { return Attributes(100'000); }},
      {"attributes_300000", [] { return Attributes(300'000); }},
      {"siblings_1000000", [] { return Siblings(1'000'000); }},
      {"text_9_MB", [] { return TextNode(9'000'000); }},
      {"text_50_MB", [] { return TextNode(50'000'000); }},
      {"attribute_50_MB", [] { return "<a b=\"" + std::string(50'000'000, 'x') + "\"/>"; }},
      {"cdata_50_MB", [] { return "<a><![CDATA[" + std::string(50'000'000, 'x') + "]]></a>"; }},
      // Shapes that hide attributes from a count of the bytes as they stand.
      {"defaulted_9999_x100",
       [] {
         return "<!DOCTYPE r [" + DefaultedAttributes(9'999) + "]><r>" + Repeat("<a/>", 100) +
                "</r>";
       }},
      {"attlist_50000",
       [] { return "<!DOCTYPE r [" + DefaultedAttributes(50'000) + "]><r><a/></r>"; }},
      {"subset_pi_quote_100000",
       [] { return "<!DOCTYPE r [<?x '?>]><r>" + Attributes(100'000) + "</r>"; }},
      {"ebcdic_50000",
       [] {
         return Encoded(
             "<?xml version=\"1.0\" encoding=\"IBM037\"?><r>" + Attributes(50'000) + "</r>",
             "IBM037");
       }},
      {"entity_100000",
       [] { return "<!DOCTYPE r [<!ENTITY e '" + Attributes(100'000) + "'>]><r>&e;</r>"; }},
      {"elements_30x9999", [] { return "<r>" + Repeat(Attributes(9'999), 30) + "</r>"; }},
      // The most an element and a document may have: the bound on what loads.
      {"elements_100x1000", [] { return "<r>" + Repeat(Attributes(1'000), 100) + "</r>"; }},
      {"entity_declarations_200000",
       [] {
         std::string subset;
         for (int i = 0; i < 200'000; ++i) subset += "<!ENTITY e" + std::to_string(i) + " 'x'>";
         return "<!DOCTYPE r [" + subset + "]><r/>";
       }},
      {"namespaces_99x1000_then_100000_uses",
       [] {
         std::string text;
         for (int i = 0; i < 99; ++i) {
           text += "<e";
           for (int j = 0; j < 1'000; ++j) {
             text += " xmlns:p" + std::to_string(i) + "_" + std::to_string(j) + "=\"u\"";
           }
           text += ">";
         }
         text += Repeat("<p0_0:a/>", 100'000);
         for (int i = 0; i < 99; ++i) text += "</e>";
         return text;
       }},
      {"namespaces_1000_then_300000_uses",
       [] {
         std::string text = "<e";
         for (int j = 0; j < 1'000; ++j) text += " xmlns:p" + std::to_string(j) + "=\"u\"";
         return text + ">" + Repeat("<p0:a/>", 300'000) + "</e>";
       }},
      {"sparse_3_GB", nullptr, 3'000'000'000},
  };
  return shapes;
}

struct Measure {
  double seconds = -1;
  double peakMiB = -1;
  bool ok = false;
};

constexpr unsigned kLimitSeconds = 90;

// A field of /proc/self/status in KiB (VmRSS: now, VmHWM: the peak since the last reset).
long StatusKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// Returns freed memory to the system and starts the peak anew from what is resident now, so
// the measured growth is the work's own, not hidden by memory the parent had freed.
long ResetPeakKiB() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusKiB("VmRSS:");
}

// Runs work in a child; its time, its peak growth and whether it succeeded.
Measure InChild(const std::function<bool()>& work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    ::alarm(kLimitSeconds);  // a shape that takes longer reports no result
    const long before = ResetPeakKiB();
    const auto start = std::chrono::steady_clock::now();
    Measure m;
    m.ok = work();
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakMiB = static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0;
    (void)!::write(pipe[1], &m, sizeof m);
    ::_exit(0);
  }
  ::close(pipe[1]);
  Measure m;
  if (::read(pipe[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = {};
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return m;
}

bool AssignWithLoader(const std::string& text) {
  corvalen::XMLPropertyLoader loader;
  try {
    loader.XML(text);
  } catch (const corvalen::Error&) {
    return false;
  }
  return true;
}

bool LoadWithLoader(const std::string& path) {
  corvalen::XMLPropertyLoader loader;
  try {
    return loader.LoadData(path);
  } catch (const corvalen::Error&) {
    return false;
  }
}

bool ParseWithLibxml2(const std::string& text) {
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                  XML_PARSE_COMPACT | XML_PARSE_HUGE);
  const bool ok = doc != nullptr;
  xmlFreeDoc(doc);
  return ok;
}

bool ReadFileWithLibxml2(const std::string& path) {
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                XML_PARSE_COMPACT | XML_PARSE_HUGE);
  const bool ok = doc != nullptr;
  xmlFreeDoc(doc);
  return ok;
}

void Print(const char* shape, std::size_t bytes, const char* way, const Measure& m) {
  std::printf("%-20s %10.2f MB  %-12s %9.3f s  %9.1f MiB  %s\n", shape,
              static_cast<double>(bytes) / 1e6, way, m.seconds, m.peakMiB,
              m.seconds < 0 ? "(no result)"
              : m.ok        ? "loaded"
                            : "refused");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  xmlInitParser();
  std::vector<std::string_view> wanted;
  bool loaderOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--loader") loaderOnly = true;
    if (std::string_view(argv[i]).rfind("--", 0) != 0) wanted.emplace_back(argv[i]);
  }
  const auto file = std::filesystem::temp_directory_path() /
                    ("bench_xmlprops_hostile." + std::to_string(::getpid()) + ".xml");
  std::printf("%-20s %13s  %-12s %11s  %13s\n", "shape", "size", "way", "time", "peak growth");
  for (const Shape& shape : Shapes()) {
    bool selected = wanted.empty();
    for (std::string_view name : wanted) selected = selected || name == shape.name;
    if (!selected) continue;
    if (shape.sparseBytes > 0) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << "<r>";
      std::filesystem::resize_file(file, shape.sparseBytes);
      const auto bytes = static_cast<std::size_t>(shape.sparseBytes);
      if (!loaderOnly) {
        Print(shape.name, bytes, "libxml2 file",
              InChild([&] { return ReadFileWithLibxml2(file); }));
      }
      Print(shape.name, bytes, "LoadData", InChild([&] { return LoadWithLoader(file); }));
      continue;
    }
    const std::string text = shape.make();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    // libxml2 alone is given XML_PARSE_HUGE so that it parses every shape to the end.
    if (!loaderOnly) {
      Print(shape.name, text.size(), "libxml2", InChild([&] { return ParseWithLibxml2(text); }));
    }
    Print(shape.name, text.size(), "XML", InChild([&] { return AssignWithLoader(text); }));
    if (!loaderOnly) {
      Print(shape.name, text.size(), "libxml2 file",
            InChild([&] { return ReadFileWithLibxml2(file); }));
    }
    Print(shape.name, text.size(), "LoadData", InChild([&] { return LoadWithLoader(file); }));
  }
  std::filesystem::remove(file);
  return 0;
}
