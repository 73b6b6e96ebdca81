// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quillby/toolkit/Control.h"

class QTableView;

namespace quillby {
class clsSource;
class Recordset;
}  // namespace quillby

namespace quillby::toolkit {

class GridModel;

// One column of a grid: the record-set field it shows and its width.
class GridColumn {
 public:
  // The field shown in this column; its name is the column heading.
  std::string DataField() const { return m_dataField; }
  void DataField(std::string_view name);
  // Width in twips.
  std::int32_t Width() const { return m_width; }
  void Width(std::int32_t twips);

 private:
  friend class DataGrid;
  explicit GridColumn(class DataGrid& grid) : m_grid(grid) {}
  class DataGrid& m_grid;
  std::string m_dataField;
  std::int32_t m_width = 1515;
};

// A grid over a record source: one row per record-set row, in record-set order, the
// current row marked; choosing a row makes it the current row of the record set. Cells are
// read only.
class DataGrid : public Control {
 public:
  DataGrid(Screen& parent, std::string name, const Placement& place, std::int32_t columnCount);
  ~DataGrid() override;

  // Column `index` (from 0). Raises Error 9 outside 0..ColumnCount-1.
  GridColumn& Columns(std::int32_t index);
  std::int32_t ColumnCount() const { return static_cast<std::int32_t>(m_columns.size()); }

  // Font of headings and cells. The family "ＭＳ Ｐゴシック" (or "MS PGothic") is drawn
  // with IPAPGothic, which matches its metrics.
  void Font(std::string family, double points);
  std::string FontName() const { return m_fontName; }
  double FontSize() const { return m_fontSize; }

  // Binds the grid to a record source: it takes the source's record set and shows its rows,
  // following every change of the rows and of the current row.
  void DataSource(quillby::clsSource& source);
  // Re-reads the bound record set: rows, headings and the current row.
  void Refresh();

  // The model over the bound record set (tests read the grid through it); null before the
  // first DataSource.
  GridModel* Model() const { return m_model.get(); }

 private:
  friend class GridColumn;
  QWidget* CreateWidget(QWidget* window) override;
  void WidgetMade() override;
  void ScaleChanged() override;
  void WidgetGone() override;
  void ApplyColumns();
  void SelectCurrentRow();
  void ChooseRow(int row);
  void ApplyFont(QTableView* view) const;
  GridModel& EnsureModel();

  std::vector<std::unique_ptr<GridColumn>> m_columns;
  std::string m_fontName;
  double m_fontSize = 9;
  std::unique_ptr<GridModel> m_model;
};

}  // namespace quillby::toolkit
