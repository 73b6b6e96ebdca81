// SPDX-License-Identifier: MIT
// What users of XMLPropertyLoader feel, beside libxml2's own work on the same text:
// - a card record's round trip (build, text, parse, read);
// - building a list one AddData at a time and walking it, as the list grows (linear?);
// - LoadData of a 20 MB list file: throughput, and peak memory measured in a fresh process.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace {

using corvalen::XMLPropertyLoader;

// libxml2 parses here with the options the loader parses with, so that the comparison is one of
// equal work: no network, no messages, compact text nodes, and an assigned text is not decoded
// a second time by the encoding its declaration names.
constexpr int kFileParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
constexpr int kTextParseOptions = kFileParseOptions | XML_PARSE_IGNORE_ENC;

// The spread of a run's repetitions, reported beside their median.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Slowest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

constexpr std::array<const char*, 5> kNames = {"id", "strName", "strAddr", "strTel", "strFax"};
constexpr std::array<const char*, 5> kValues = {"3", "test21", "test22", "test23", "test24"};

// --- card round trip -------------------------------------------------------------------

void BM_CardRoundTrip_Loader(benchmark::State& state) {
  for (auto _ : state) {
    XMLPropertyLoader sender;
    for (std::size_t i = 0; i < kNames.size(); ++i) sender.Prop(kNames[i], kValues[i]);
    const std::string text = sender.XML();
    XMLPropertyLoader receiver;
    receiver.XML(text);
    for (const char* name : kNames) benchmark::DoNotOptimize(receiver.Prop(name));
  }
}
BENCHMARK(BM_CardRoundTrip_Loader)
    ->ComputeStatistics("fastest", Fastest)
    ->ComputeStatistics("slowest", Slowest);

// The same work done directly with libxml2: build the document, serialise it, parse the
// text and read the five values by name.
void BM_CardRoundTrip_Libxml2(benchmark::State& state) {
  for (auto _ : state) {
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNode* root = xmlNewDocNode(doc, nullptr, BAD_CAST "xmlpropertyloader_root", nullptr);
    xmlDocSetRootElement(doc, root);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      xmlNode* property = xmlNewDocNode(doc, nullptr, BAD_CAST kNames[i], nullptr);
      xmlAddChild(property, xmlNewDocText(doc, BAD_CAST kValues[i]));
      xmlAddChild(root, property);
    }
    xmlBuffer* buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, root, 0, 0);
    xmlFreeDoc(doc);

    xmlDoc* parsed = xmlReadMemory(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                   xmlBufferLength(buffer), nullptr, nullptr, kTextParseOptions);
    for (const char* name : kNames) {
      for (xmlNode* child = xmlDocGetRootElement(parsed)->children; child; child = child->next) {
        if (std::strcmp(reinterpret_cast<const char*>(child->name), name) == 0) {
          xmlChar* content = xmlNodeGetContent(child);
          benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(content)));
          xmlFree(content);
          break;
        }
      }
    }
    xmlFreeDoc(parsed);
    xmlBufferFree(buffer);
  }
}
BENCHMARK(BM_CardRoundTrip_Libxml2)
    ->ComputeStatistics("fastest", Fastest)
    ->ComputeStatistics("slowest", Slowest);

// --- list of k records ------------------------------------------------------------------

XMLPropertyLoader BuildList(std::int64_t k) {
  XMLPropertyLoader loader;
  for (std::int64_t i = 0; i < k; ++i) {
    if (i > 0) loader.AddData();
    loader.Prop("id", i);
    for (std::size_t p = 1; p < kNames.size(); ++p) loader.Prop(kNames[p], kValues[p]);
  }
  return loader;
}

void BM_ListBuildAndWalk(benchmark::State& state) {
  const std::int64_t k = state.range(0);
  for (auto _ : state) {
    XMLPropertyLoader loader = BuildList(k);
    loader.MoveTo(0);
    while (!loader.Eof()) {
      for (const char* name : kNames) benchmark::DoNotOptimize(loader.Prop(name));
      loader.MoveNext();
    }
  }
  state.SetComplexityN(k);
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ListBuildAndWalk)
    ->ComputeStatistics("fastest", Fastest)
    ->ComputeStatistics("slowest", Slowest)
    ->RangeMultiplier(2)
    ->Range(1024, 32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same list built and walked with libxml2's tree calls alone: the reference for how
// the platform's own work grows with the document.
void BM_ListBuildAndWalk_Libxml2(benchmark::State& state) {
  const std::int64_t k = state.range(0);
  const auto* itemTag = reinterpret_cast<const xmlChar*>("xmlpropertyloader_item");
  for (auto _ : state) {
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewDocNode(
        doc, nullptr, reinterpret_cast<const xmlChar*>("xmlpropertyloader_root"), nullptr);
    xmlDocSetRootElement(doc, root);
    for (std::int64_t i = 0; i < k; ++i) {
      xmlNodePtr item = xmlNewChild(root, nullptr, itemTag, nullptr);
      const std::string id = std::to_string(i);
      for (std::size_t p = 0; p < kNames.size(); ++p) {
        xmlNodePtr prop =
            xmlNewChild(item, nullptr, reinterpret_cast<const xmlChar*>(kNames[p]), nullptr);
        xmlAddChild(
            prop,
            xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(p == 0 ? id.c_str() : kValues[p])));
      }
    }
    for (xmlNodePtr item = root->children; item != nullptr; item = item->next) {
      for (const char* name : kNames) {
        for (xmlNodePtr prop = item->children; prop != nullptr; prop = prop->next) {
          if (std::strcmp(reinterpret_cast<const char*>(prop->name), name) != 0) continue;
          xmlChar* text = xmlNodeGetContent(prop);
          benchmark::DoNotOptimize(text);
          xmlFree(text);
          break;
        }
      }
    }
    xmlFreeDoc(doc);
  }
  state.SetComplexityN(k);
}
BENCHMARK(BM_ListBuildAndWalk_Libxml2)
    ->ComputeStatistics("fastest", Fastest)
    ->ComputeStatistics("slowest", Slowest)
    ->RangeMultiplier(2)
    ->Range(1024, 32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ListExport(benchmark::State& state) {
  const std::int64_t k = state.range(0);
  XMLPropertyLoader loader = BuildList(k);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = loader.XML();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(k);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ListExport)
    ->ComputeStatistics("fastest", Fastest)
    ->ComputeStatistics("slowest", Slowest)
    ->RangeMultiplier(4)
    ->Range(1024, 32768)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// --- 20 MB list file ----------------------------------------------------------------------

// Written once, removed at the end of main.
std::string g_listFile;

const std::string& ListFile() {
  if (!g_listFile.empty()) return g_listFile;
  g_listFile = (std::filesystem::temp_directory_path() /
                ("bench_xmlprops_list." + std::to_string(::getpid()) + ".xml"))
                   .string();
  std::ofstream out(g_listFile, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlpropertyloader_root>";
  std::size_t written = 0;
  for (int i = 0; written < 20u << 20; ++i) {
    std::string item = "<xmlpropertyloader_item><id>" + std::to_string(i) +
                       "</id><strName>山田 太郎 " + std::to_string(i) +
                       "</strName><strAddr>東京都千代田区千代田 1-1</strAddr>"
                       "<strTel>03-1234-5678</strTel><strFax>03-1234-5679</strFax>"
                       "</xmlpropertyloader_item>";
    written += item.size();
    out << item;
  }
  out << "</xmlpropertyloader_root>\n";
  return g_listFile;
}

std::int64_t FileSize() {
  return static_cast<std::int64_t>(std::filesystem::file_size(ListFile()));
}

void LoadWithLoader(const std::string& path) {
  XMLPropertyLoader loader;
  if (!loader.LoadData(path)) std::abort();
  benchmark::DoNotOptimize(loader.Eof());
}

void LoadWithLibxml2(const std::string& path) {
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, kFileParseOptions);
  if (!doc) std::abort();
  benchmark::DoNotOptimize(doc);
  xmlFreeDoc(doc);
}

// The peak resident memory (VmHWM) of this process, in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Peak resident memory, in MiB, of a fresh copy of this program doing one load. The copy
// reports its own peak: a parent's view of a child's peak includes the parent's memory
// the child had before it started the new program.
double PeakMiB(const char* what) {
  std::array<char, 4096> self{};
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return -1;
  std::string command = "'";
  command.append(self.data(), static_cast<std::size_t>(length));
  command += "' --measure ";
  command += what;
  command += " '";
  command += ListFile();
  command += "'";
  FILE* child = ::popen(command.c_str(), "r");
  if (!child) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  if (::pclose(child) != 0) return -1;
  return static_cast<double>(kib) / 1024.0;
}

void ReportMemory(benchmark::State& state, const char* what) {
  const double baseline = PeakMiB("none");
  state.counters["peak_MiB"] = PeakMiB(what) - baseline;
  state.counters["file_MiB"] = static_cast<double>(FileSize()) / (1 << 20);
}

void BM_LoadData20MB_Loader(benchmark::State& state) {
  for (auto _ : state) LoadWithLoader(ListFile());
  state.SetBytesProcessed(FileSize() * state.iterations());
  ReportMemory(state, "loader");
}
BENCHMARK(BM_LoadData20MB_Loader)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->ComputeStatistics("fastest", Fastest)
    ->ComputeStatistics("slowest", Slowest);

void BM_LoadData20MB_Libxml2ReadFile(benchmark::State& state) {
  for (auto _ : state) LoadWithLibxml2(ListFile());
  state.SetBytesProcessed(FileSize() * state.iterations());
  ReportMemory(state, "libxml2");
}
BENCHMARK(BM_LoadData20MB_Libxml2ReadFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->ComputeStatistics("fastest", Fastest)
    ->ComputeStatistics("slowest", Slowest);

}  // namespace

int main(int argc, char** argv) {
  // The child of PeakMiB: one load and nothing else, so its peak is the load's.
  if (argc == 4 && std::string_view(argv[1]) == "--measure") {
    const std::string_view what = argv[2];
    if (what == "loader") LoadWithLoader(argv[3]);
    if (what == "libxml2") LoadWithLibxml2(argv[3]);
    std::printf("%ld\n", PeakKiB());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_listFile.empty()) std::filesystem::remove(g_listFile);
  return 0;
}
