// SPDX-License-Identifier: MIT
// Loading and exporting the record source as the number of cards grows, and loading
// against the loader's own walk of the same text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "quillby/source/clsSource.h"

namespace {

// A list text of `count` cards with all five properties, as the list screen builds them.
std::string CardList(int count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 200);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "<xmlpropertyloader_item><id>" + n + "</id><strName>name" + n +
            "</strName><strAddr>address " + n + "</strAddr><strTel>03-" + n +
            "</strTel><strFax>03-9" + n + "</strFax></xmlpropertyloader_item>";
  }
  return text;
}

void BM_SetData(benchmark::State& state) {
  const std::string text = CardList(static_cast<int>(state.range(0)));
  quillby::clsSource source;
  for (auto _ : state) {
    source.SetData(text);
    benchmark::DoNotOptimize(source.rs.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetData(benchmark::State& state) {
  quillby::clsSource source;
  source.SetData(CardList(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string text = source.GetData();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The loader alone: assign the text, walk it with EOF and MoveNext reading the four
// texts SetData reads.
void BM_LoaderWalk(benchmark::State& state) {
  const std::string text = CardList(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    corvalen::XMLPropertyLoader loader;
    loader.XML(text);
    std::size_t length = 0;
    while (!loader.Eof()) {
      length += loader.Prop("strName").size();
      length += loader.Prop("strAddr").size();
      length += loader.Prop("strTel").size();
      length += loader.Prop("strFax").size();
      loader.MoveNext();
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The loader alone building the same export: four texts and AddData per record, then
// the text. What GetData costs beyond this is the record set's walk.
void BM_LoaderBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    corvalen::XMLPropertyLoader loader;
    loader.XML("");
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      loader.Prop("strName", "name" + n);
      loader.Prop("strAddr", "address " + n);
      loader.Prop("strTel", "03-" + n);
      loader.Prop("strFax", "03-9" + n);
      loader.AddData();
    }
    std::string text = loader.XML();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The record set alone: the rows SetData stores, without the loader, and the walk
// GetData makes over them.
void BM_RecordsetRows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("name" + std::to_string(i));
  for (auto _ : state) {
    quillby::Recordset rs;
    rs.Fields().Append("id", quillby::adInteger, 0);
    for (const char* name : {"strName", "strAddr", "strTel", "strFax"}) {
      rs.Fields().Append(name, quillby::adBSTR, 255);
    }
    rs.Open();
    quillby::Field id = rs.Fields().Item(0);
    for (int i = 0; i < count; ++i) {
      rs.AddNew();
      id.Value(i);
      for (std::int32_t f = 1; f < 5; ++f) rs.Fields().Item(f).Value(names[i]);
      rs.Update();
    }
    std::size_t length = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      for (std::int32_t f = 1; f < 5; ++f) length += rs.Fields().Item(f).Value().Text().size();
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SetData)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetData)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderWalk)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderBuild)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RecordsetRows)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
