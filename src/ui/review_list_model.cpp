#include "ui/review_list_model.h"

#include <QSize>

#include "ui/qt_text.h"

namespace copier::ui {

ReviewListModel::ReviewListModel(const LineList& items, QObject* parent)
    : QAbstractListModel(parent), items_(items) {}

int ReviewListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ReviewListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return ToQt(items_[static_cast<std::size_t>(index.row())]);
  // The width is the view's: a row spans the list, and a longer text is cut at its edge.
  if (role == Qt::SizeHintRole) return QSize(1, kItemHeight);
  return {};
}

}  // namespace copier::ui
