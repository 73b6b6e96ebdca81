// SPDX-License-Identifier: MIT
#include "quillby/toolkit/GridModel.h"

namespace quillby::toolkit {

namespace {
// The record selector's mark of the current row.
const QString kCurrentRowMark = QStringLiteral("▶");
}  // namespace

// The old subscription is dropped before the record set it belongs to is let go. A null `rs`
// leaves zero rows and no subscription. CurrentChanged() waits for the reset to end, since a reset
// clears a view's selection and the handler may query the model.
void GridModel::Bind(std::shared_ptr<Recordset> rs) {
  beginResetModel();
  m_subscription.reset();
  m_rs = std::move(rs);
  m_rows = RowsOf(m_rs.get());
  if (m_rs) {
    RecordsetListener listener;
    listener.currentChanged = [this] { CurrentChanged(); };
    listener.rowChanged = [this](std::int32_t row, std::int32_t /*field*/) {
      // The whole row is repainted, as one field may be shown in several columns or in none.
      if (row < m_rows) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    };
    listener.rowAdded = [this](std::int32_t row) { RowAdded(row); };
    listener.reset = [this] { Reread(); };
    m_subscription = m_rs->Subscribe(std::move(listener));
  }
  endResetModel();
  CurrentChanged();
}

void GridModel::Reread() {
  beginResetModel();
  m_rows = RowsOf(m_rs.get());
  endResetModel();
  CurrentChanged();
}

void GridModel::Fields(std::vector<std::string> fields) {
  beginResetModel();
  m_fields = std::move(fields);
  endResetModel();
  CurrentChanged();
}

int GridModel::RowsOf(const Recordset* rs) const {
  // A closed record set counts as empty.
  return rs && rs->State() == adStateOpen ? rs->RecordCount() : 0;
}

// Rows already counted are ignored, and a gap is filled in one insertion: with m_rows 3 and row 5,
// rows 3 to 5 are inserted and m_rows becomes 6.
void GridModel::RowAdded(std::int32_t row) {
  if (row < m_rows) return;
  beginInsertRows({}, m_rows, row);
  m_rows = row + 1;
  endInsertRows();
}

void GridModel::CurrentChanged() {
  // The previously marked row is not remembered, so the headings of all rows are refreshed.
  if (m_rows > 0) emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
  // Runs a copy, so the handler may replace m_onCurrent meanwhile.
  if (auto handler = m_onCurrent) handler();
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || !m_rs || index.row() >= m_rows) return {};
  if (m_rs->State() != adStateOpen) return {};
  // Looked up by name on each read; an unknown name gives a blank cell.
  const std::int32_t field = m_rs->Fields().IndexOf(m_fields[index.column()]);
  if (field < 0) return {};
  return QString::fromStdString(m_rs->CellValue(index.row(), field).Text());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columnCount()) return {};
    return QString::fromStdString(m_fields[section]);
  }
  // Without a current row this is false for every section.
  const bool current = m_rs && m_rs->CurrentIndex() == section;
  return current ? kCurrentRowMark : QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  // Never editable: an edit in the grid would bypass the screens' sync.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace quillby::toolkit
