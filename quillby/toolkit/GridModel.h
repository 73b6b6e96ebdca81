// SPDX-License-Identifier: MIT
#pragma once

// Toolkit-internal: the table model a DataGrid shows.

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quillby/source/Recordset.h"

namespace quillby::toolkit {

// A read-only table over a record set: one row per record-set row in record-set order, one
// column per grid column, headed by its field name; the vertical header marks the current
// row. Follows the record set's notifications.
class GridModel final : public QAbstractTableModel {
 public:
  GridModel() = default;

  // Shows `rs` (none: an empty table).
  void Bind(std::shared_ptr<Recordset> rs);
  // Re-reads rows and headings.
  void Reread();
  // The record-set field of each column, in column order.
  void Fields(std::vector<std::string> fields);
  Recordset* Rs() const { return m_rs.get(); }
  // Called after the record set's current row changed.
  void OnCurrentChanged(std::function<void()> handler) { m_onCurrent = std::move(handler); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  int RowsOf(const Recordset* rs) const;
  void RowAdded(std::int32_t row);
  void CurrentChanged();

  std::shared_ptr<Recordset> m_rs;
  RecordsetSubscription m_subscription;
  std::vector<std::string> m_fields;
  int m_rows = 0;
  std::function<void()> m_onCurrent;
};

}  // namespace quillby::toolkit
