// SPDX-License-Identifier: MIT
#include "quillby/toolkit/DataGrid.h"

#include <QAbstractItemView>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "corvalen/Error.h"
#include "quillby/source/clsSource.h"
#include "quillby/toolkit/GridModel.h"

namespace quillby::toolkit {

void GridColumn::DataField(std::string_view name) {
  m_dataField = std::string(name);
  m_grid.ApplyColumns();
}

void GridColumn::Width(std::int32_t twips) {
  m_width = twips;
  m_grid.ApplyColumns();
}

DataGrid::DataGrid(Screen& parent, std::string name, const Placement& place,
                   std::int32_t columnCount)
    : Control(parent, std::move(name), place) {
  for (std::int32_t i = 0; i < columnCount; ++i) {
    m_columns.push_back(std::unique_ptr<GridColumn>(new GridColumn(*this)));
  }
}

DataGrid::~DataGrid() {
  if (!Widget()) return;
  // The screen object goes while open: its view goes after the model.
  WidgetGone();
  static_cast<QTableView*>(Widget())->setModel(nullptr);
}

GridColumn& DataGrid::Columns(std::int32_t index) {
  if (index < 0 || index >= ColumnCount()) {
    throw corvalen::Error(9, "インデックスが有効範囲にありません。");
  }
  return *m_columns[static_cast<std::size_t>(index)];
}

void DataGrid::Font(std::string family, double points) {
  m_fontName = std::move(family);
  m_fontSize = points;
  if (auto* view = static_cast<QTableView*>(Widget())) ApplyFont(view);
}

void DataGrid::ApplyFont(QTableView* view) const {
  if (m_fontName.empty()) return;
  QFont font(QString::fromStdString(m_fontName));
  // Grown with the screen's layout, so the columns keep their room for the text.
  font.setPointSizeF(m_fontSize * Scale().font);
  view->setFont(font);
  // The style gives headers a font of their own, which the view's does not override.
  view->horizontalHeader()->setFont(font);
  view->verticalHeader()->setFont(font);
  // Rows as tall as the text needs, as in a data grid, not the style's roomier default.
  view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
}

GridModel& DataGrid::EnsureModel() {
  if (!m_model) {
    m_model = std::make_unique<GridModel>();
    m_model->OnCurrentChanged([this] { SelectCurrentRow(); });
    ApplyColumns();
  }
  return *m_model;
}

void DataGrid::DataSource(quillby::clsSource& source) {
  EnsureModel().Bind(source.GetDataMember(""));
}

void DataGrid::Refresh() { EnsureModel().Reread(); }

void DataGrid::ApplyColumns() {
  if (m_model) {
    std::vector<std::string> fields;
    for (const auto& column : m_columns) fields.push_back(column->m_dataField);
    m_model->Fields(std::move(fields));
  }
  if (auto* view = static_cast<QTableView*>(Widget())) {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      view->setColumnWidth(static_cast<int>(i), Scale().X(m_columns[i]->m_width));
    }
  }
}

void DataGrid::SelectCurrentRow() {
  auto* view = static_cast<QTableView*>(Widget());
  if (!view || !m_model || view->model() != m_model.get()) return;
  const Recordset* rs = m_model->Rs();
  const std::optional<std::int32_t> row = rs ? rs->CurrentIndex() : std::nullopt;
  QItemSelectionModel* selection = view->selectionModel();
  if (!row || *row >= m_model->rowCount()) {
    selection->clearSelection();
    return;
  }
  const QModelIndex current = m_model->index(*row, std::max(view->currentIndex().column(), 0));
  selection->setCurrentIndex(current,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->scrollTo(current);
}

void DataGrid::ChooseRow(int row) {
  Recordset* rs = m_model ? m_model->Rs() : nullptr;
  if (!rs || rs->CurrentIndex() == row) return;
  // The user chose the row: make it the record set's current row; bound boxes follow.
  Raise([rs, row] { rs->AbsolutePosition(row + 1); });
}

QWidget* DataGrid::CreateWidget(QWidget* window) {
  auto* view = new QTableView(window);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTabKeyNavigation(false);
  // Headings stay plain: a selected row would otherwise embolden every heading.
  view->horizontalHeader()->setHighlightSections(false);
  ApplyFont(view);
  view->setModel(&EnsureModel());
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, Links(),
                   [this](const QModelIndex& current) {
                     if (Widget() && current.isValid()) ChooseRow(current.row());
                   });
  return view;
}

void DataGrid::WidgetMade() {
  ApplyColumns();
  SelectCurrentRow();
}

void DataGrid::ScaleChanged() {
  if (auto* view = static_cast<QTableView*>(Widget())) ApplyFont(view);
  ApplyColumns();
}

void DataGrid::WidgetGone() {
  auto* view = static_cast<QTableView*>(Widget());
  if (!view) return;
  // The view keeps the model until it goes with its window: a hidden view follows a model's
  // changes as Qt's views do, and Qt lets it go when the model goes first. Taking the model
  // away here (setModel(nullptr)) would cost a close of the list screen as much as closing
  // a hundred detail screens: Qt looks up each of the view's slots by name to disconnect it.
  QObject::disconnect(view->selectionModel(), nullptr, Links(), nullptr);
}

}  // namespace quillby::toolkit
