// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "corvalen/Error.h"
#include "quillby/toolkit/CommandButton.h"
#include "quillby/toolkit/Control.h"

namespace quillby::toolkit {

// Controls of one kind sharing a name and told apart by index, e.g. Command1(0) and
// Command1(1); a command button array has one Click handler that receives the index.
template <class T>
class ControlArray {
 public:
  ControlArray(Screen& parent, std::string name) : m_parent(parent), m_name(std::move(name)) {}
  ControlArray(const ControlArray&) = delete;
  ControlArray& operator=(const ControlArray&) = delete;

  // Adds the element `index`, constructed as T(parent, "<name>(<index>)", place, args...).
  // Raises Error 360 when that index exists already.
  template <class... Args>
  T& Add(std::int16_t index, const Placement& place, Args&&... args) {
    if (m_items.contains(index)) {
      throw corvalen::Error(360, "オブジェクトは既に読み込まれています。");
    }
    auto item = std::make_unique<T>(m_parent, m_name + "(" + std::to_string(index) + ")", place,
                                    std::forward<Args>(args)...);
    item->m_index = index;
    T& result = *item;
    m_items.emplace(index, std::move(item));
    if constexpr (std::same_as<T, CommandButton>) Wire(result);
    return result;
  }

  // The element `index`; raises Error 340 when there is none.
  T& operator[](std::int16_t index) const {
    auto it = m_items.find(index);
    if (it == m_items.end()) {
      throw corvalen::Error(
          340, "コントロール配列の要素 '" + std::to_string(index) + "' は存在しません。");
    }
    return *it->second;
  }

  const std::string& Name() const { return m_name; }
  std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }

  // Click of any button of the array, with its index.
  void OnClick(
      std::function<void(std::int16_t Index)> handler) requires std::same_as<T, CommandButton> {
    m_onClick = std::move(handler);
  }

 private:
  void Wire(CommandButton& button) {
    button.OnClick([this, index = button.Index()] {
      if (m_onClick) m_onClick(index);
    });
  }

  Screen& m_parent;
  std::string m_name;
  std::map<std::int16_t, std::unique_ptr<T>> m_items;
  std::function<void(std::int16_t)> m_onClick;
};

using CommandButtonArray = ControlArray<CommandButton>;

}  // namespace quillby::toolkit
