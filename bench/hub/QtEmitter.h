// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <string_view>

// A Qt object whose one signal carries what a broadcast carries, for direct connections.
class QtEmitter : public QObject {
  Q_OBJECT

 signals:
  void corvalen(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                std::string_view Delivery, std::string& Collect);
};
